# Failures of the built program: a missing credits file shows the failure report and ends
# with status 1, and so does a run with no display at all, at once.
source "$(dirname "$0")/lib.sh"

# No display: status 1 and a clear message, without a window.
install_program </dev/null
rm "$WORK/app/about.txt"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$WORK/app/credits" 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] || fail "no display gave status $status"
grep -q "cannot open a window: no display" "$WORK/stderr" || fail "no display gave: $(cat "$WORK/stderr")"

# A missing about.txt: the report names the file and shows in a message box until dismissed.
start_xvfb
start_program
find_box >/dev/null
grep -q "$WORK/app/about.txt: cannot open the file for reading: No such file or directory" "$WORK/stderr" ||
  fail "missing file gave: $(cat "$WORK/stderr")"
dismiss_box
wait_program
[ "$STATUS" = 1 ] || fail "missing file gave status $STATUS"

# SIGTERM while the box is up ends the program at once, with the failure's status.
start_program
find_box >/dev/null
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 1 ] || fail "SIGTERM during the failure box gave status $STATUS"

# An empty file: the same path, its own reason.
: >"$WORK/app/about.txt"
start_program
dismiss_box
wait_program
[ "$STATUS" = 1 ] || fail "empty file gave status $STATUS"
grep -q "about.txt: the credits file is empty" "$WORK/stderr" || fail "empty file gave: $(cat "$WORK/stderr")"
echo PASS
