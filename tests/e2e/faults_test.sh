# Faults around the built program: SIGTERM and SIGINT end it cleanly with status 0, during
# the scroll and after it; the window manager's close request ends it like "OK"; the display
# going away mid-scroll ends it at once with a message and status 1.
source "$(dirname "$0")/lib.sh"
CLOSE_WINDOW=${2:?usage: $0 credits close_window}

start_xvfb
printf '0\nAda\n' | install_program

# A background job of a script has SIGINT ignored; give the program the default a terminal would.
start_with_default_signals() {
  env --default-signal=INT,TERM "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
}

for signal in TERM INT; do
  for when in 0.5 6; do  # mid-scroll; after the end message (the scroll lasts 4.7 s)
    start_with_default_signals
    find_window 10 >/dev/null
    sleep "$when"
    kill -s "$signal" "$APP_PID"
    wait_program
    [ "$STATUS" = 0 ] || fail "SIG$signal after $when s gave status $STATUS"
  done
done

start_program
window=$(find_window 10)
sleep 0.5
"$CLOSE_WINDOW" "$window"
wait_program
[ "$STATUS" = 0 ] || fail "a close request gave status $STATUS"

start_program
find_window 10 >/dev/null
sleep 0.5
kill "$XVFB_PID"
XVFB_PID=
deadline=$((SECONDS + 3))
while kill -0 "$APP_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
kill -0 "$APP_PID" 2>/dev/null && fail "the program outlived its display by 3 s"
wait_program
[ "$STATUS" = 1 ] || fail "losing the display gave status $STATUS"
grep -q "display" "$WORK/stderr" || fail "losing the display gave: $(cat "$WORK/stderr")"
echo "display lost: $(cat "$WORK/stderr")"
echo PASS
