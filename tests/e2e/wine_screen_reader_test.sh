# The Windows program read through UI Automation under Wine, as a screen reader's client
# reads it: with the system's screen-reader flag on, the window's root is named "Credits",
# its list holds every line of the international credits in order, lines that do not show are
# off screen, and once the credits have gone the end message is a polite live region.
source "$(dirname "$0")/wine_lib.sh"
reader=${3:?usage: $0 credits.exe xprobe uia_reader.exe}
trap 'wine "$reader" screen-reader 0 >/dev/null 2>&1 || true; cleanup' EXIT
# Wine's helpers that a first run starts keep its standard streams: none to hold here.
wine "$reader" screen-reader 1 </dev/null >/dev/null 2>&1 || fail "could not turn the screen-reader flag on"

FIXTURE=$(dirname "$0")/../fixtures/international.txt
# The Windows program reads UTF-8 with its signature.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$FIXTURE"; } | install_program
expected=$(tail -n +2 "$FIXTURE" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$')
last=$(tail -n 1 <<<"$expected")

# What the program's threads are doing, from Wine's debugger, for a reader that got no answer.
# (Its path, not ASCII, does not print: its threads are those of the process whose frames are
# in the credits module.)
threads_of_program() {
  printf 'bt all\nquit\n' | timeout 120 winedbg 2>/dev/null | tr -d '\r' >"$WORK/threads" || true
  local process
  process=$(awk '/^Backtracing for thread/ { p = $7 } / in credits \(/ { print p; exit }' "$WORK/threads")
  awk -v p="$process" '/^Backtracing for thread/ { keep = $7 == p; frames = 0 } keep && frames++ < 14' "$WORK/threads"
}

# One reader watches the tree from the time the credits move until the end message is there,
# every read printed whole and followed by "--" in $WORK/watch.log. Under Wine on a loaded
# machine a program's cross-process UI Automation has been seen to stop answering for good,
# a fault of Wine's COM (see uia_reader.cpp); the reader then ends with status 3. Where the
# program's threads show that known wait (RpcServerUnregisterIf, from combase's
# rpc_unregister_interface), the program is ended and started again, five times at most, and
# the test says so; any other end of the reader, or a hang anywhere else, fails the test.
watched=
for attempt in 1 2 3 4 5; do
  start_program
  window=$(find_window)
  wait_for_change "$window" "$("$XPROBE" hash "$window")" "the credits moved"
  status=0
  timeout $((300 * TIME_SCALE)) wine "$reader" watch </dev/null >"$WORK/watch.log" 2>"$WORK/reader.log" || status=$?
  tr -d '\r' <"$WORK/watch.log" >"$WORK/reads"
  [ "$status" = 0 ] && watched=1 && break
  echo "attempt $attempt: the reader ended with status $status ($(tail -n 1 "$WORK/reader.log")) after" \
    "$(grep -c '^--$' "$WORK/reads") reads; the program's threads:"
  threads_of_program
  [ "$status" = 3 ] || fail "the reader ended with status $status: $(tail -n 5 "$WORK/reader.log")"
  grep -q 'RpcServerUnregisterIf' "$WORK/threads" && grep -q 'rpc_unregister_interface' "$WORK/threads" ||
    fail "the program stopped answering, and not in Wine's known wait: a hang of its own (threads above)"
  kill -TERM "$APP_PID" 2>/dev/null || true
  wait_program
done
[ -n "$watched" ] || fail "no read of the tree up to the end message; the last: $(tail -n 30 "$WORK/reads")"

# The reads, one to a file.
awk -v dir="$WORK" 'BEGIN { n = 1 } /^--$/ { close(f); n++; next } { f = dir "/read." n; print > f }' "$WORK/reads"
reads=$(grep -c '^--$' "$WORK/reads")
first=$(grep -l '^item ' "$WORK"/read.* | sort -t. -k2 -n | head -n 1)
[ -n "$first" ] || fail "no read held the lines: $(head -n 30 "$WORK/reads")"
grep -qx 'root Credits' "$first" || fail "the root is not named Credits: $(head -n 1 "$first")"
grep -qx 'list Credits' "$first" || fail "no list named Credits: $(cat "$first")"
names=$(sed -n 's/^item [01] //p' "$first")
[ "$names" = "$expected" ] || fail "the lines read $(printf '%q' "$names"), not $(printf '%q' "$expected")"
echo "read $(wc -l <<<"$expected") lines, in $reads reads"
# Early on, the last line is still below the window; later it shows, and once the credits
# have gone, no line shows and the end message is there. (A first read that came only after
# the end, on a slow machine, has no rise left to see.)
if ! grep -q '^text ' "$first"; then
  grep -qx "item 1 $last" "$first" || fail "the last line shows at the start: $(cat "$first")"
  grep -qx "item 0 $last" "$WORK"/read.* || fail "the last line never showed: $(tail -n 30 "$WORK/reads")"
fi
end="$WORK/read.$reads"
grep -qx 'text 1 Finished With Scrolling' "$end" || fail "no polite end message: $(cat "$end")"
if grep -q '^item 0 ' "$end"; then fail "lines show after the end: $(cat "$end")"; fi
kill -TERM "$APP_PID" 2>/dev/null || true
wait_program
echo PASS
