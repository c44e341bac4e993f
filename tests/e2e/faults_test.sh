# Faults around the built program: SIGTERM and SIGINT end it cleanly with status 0, during
# the scroll and after it; the window manager's close request ends it like "OK"; the display
# going away mid-scroll ends it with a message and status 1.
source "$(dirname "$0")/lib.sh"

start_xvfb
printf '0\nAda\n' | install_program

# A background job of a script has SIGINT ignored; give the program the default a terminal would.
start_with_default_signals() {
  env --default-signal=INT,TERM "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
}

for signal in TERM INT; do
  for when in scrolling finished; do
    start_with_default_signals
    window=$(find_window)
    [ "$when" = finished ] && wait_end_message "$window"
    kill -s "$signal" "$APP_PID"
    wait_program
    [ "$STATUS" = 0 ] || fail "SIG$signal while $when gave status $STATUS"
  done
done

start_program
window=$(find_window)
"$XPROBE" close "$window"
wait_program
[ "$STATUS" = 0 ] || fail "a close request gave status $STATUS"

start_program
find_window >/dev/null
kill "$XVFB_PID"
XVFB_PID=
wait_program
[ "$STATUS" = 1 ] || fail "losing the display gave status $STATUS"
# One line of our own, not Xlib's report of a broken connection. (A sanitized build may add
# its leak report's summary below it.)
[ "$(head -n 1 "$WORK/stderr")" = "credits: the display has gone away" ] &&
  [ "$(grep -c "display" "$WORK/stderr")" = 1 ] && ! grep -q "XIO\|X connection" "$WORK/stderr" ||
  fail "losing the display gave: $(cat "$WORK/stderr")"
echo "display lost: $(head -n 1 "$WORK/stderr")"
echo PASS
