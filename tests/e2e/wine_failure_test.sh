# Failures of the Windows program under Wine: a missing credits file shows the report in a
# message box, also on standard error, and ends with status 1 once dismissed; with no
# display at all the report comes at once, with status 1, never a hang.
source "$(dirname "$0")/wine_lib.sh"

install_program </dev/null
rm "$APP_DIR/about.txt"

status=0
env -u DISPLAY timeout 120 wine "$APP_DIR/credits.exe" 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] || fail "no display gave status $status: $(cat "$WORK/stderr")"
grep -q "cannot open a window: there is no display" "$WORK/stderr" || fail "no display gave: $(cat "$WORK/stderr")"

start_program
find_box >/dev/null
grep -q 'about.txt: cannot open the file for reading' "$WORK/stderr" || fail "missing file gave: $(cat "$WORK/stderr")"
grep -q 'Crédits 日本' "$WORK/stderr" || fail "the report does not name the folder: $(cat "$WORK/stderr")"
dismiss_box
wait_program
[ "$STATUS" = 1 ] || fail "missing file gave status $STATUS"
echo PASS
