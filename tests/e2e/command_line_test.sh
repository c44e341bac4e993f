# The command line's answers reach their reader, or the program says they did not: a write
# to standard output that fails (a full disk) or has nowhere to go (a closed standard output)
# is status 2 with a message on standard error, never a silent 0. An empty FILE is a usage
# error, not the file beside the program. A FILE relative to a working folder that has been
# deleted is a report with status 1, not an abort.
source "$(dirname "$0")/lib.sh"

printf '1\nAda\n' | install_program
cd "$WORK/app"
for command in "--check about.txt >/dev/full" "--check about.txt >&-" "--help >/dev/full" "--version >&-"; do
  status=0
  eval "./credits $command" 2>"$WORK/stderr" || status=$?
  [ "$status" = 2 ] || fail "credits $command gave status $status, not 2"
  grep -q "standard output" "$WORK/stderr" || fail "credits $command said nothing of it: $(cat "$WORK/stderr")"
done
for arguments in "''" "--check ''"; do
  status=0
  eval "./credits $arguments" >/dev/null 2>"$WORK/stderr" || status=$?
  [ "$status" = 2 ] && grep -q "an empty FILE name" "$WORK/stderr" ||
    fail "credits $arguments gave status $status: $(cat "$WORK/stderr")"
done

mkdir "$WORK/gone"
cp about.txt "$WORK/gone/"
cd "$WORK/gone"
rm -r "$WORK/gone"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$WORK/app/credits" about.txt 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] || fail "in a deleted working folder the program gave status $status: $(cat "$WORK/stderr")"
grep -q "terminate called" "$WORK/stderr" && fail "the program aborted: $(cat "$WORK/stderr")"
echo PASS
