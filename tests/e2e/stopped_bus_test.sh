# A session bus whose daemon is stopped (SIGSTOP) still takes connections and never answers:
# the window shows all the same, saying once that it goes on without the bus, and the
# scroll runs. (libdbus waits for a stopped bus's greeting with no end: SDL's start and the
# question whether a screen reader listens both did, and no window showed until SIGCONT.)
source "$(dirname "$0")/lib.sh"

start_xvfb
printf '1\nAda\n' | install_program
dbus-daemon --session --nofork --address="unix:path=$WORK/bus" >"$WORK/bus.log" 2>&1 &
bus=$!
trap 'kill -CONT "$bus" 2>/dev/null; kill "$bus" 2>/dev/null; cleanup' EXIT
limit=$(deadline 60000)
until [ -S "$WORK/bus" ]; do
  before "$limit" || fail "dbus-daemon made no socket: $(cat "$WORK/bus.log")"
  sleep 0.05
done
kill -STOP "$bus"
DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/bus" "$WORK/app/credits" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
wait_shadowed_text "$window"
[ "$(grep -c "the session bus does not answer" "$WORK/stderr")" = 1 ] ||
  fail "the stopped bus was not said once: $(cat "$WORK/stderr")"
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "SIGTERM gave status $STATUS: $(cat "$WORK/stderr")"
echo PASS
