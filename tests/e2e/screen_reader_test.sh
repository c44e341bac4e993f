# A screen reader's view of the window: on a session bus of the test's own, with AT-SPI's bus
# and registry started on demand and assistive technology turned on as a screen reader turns
# it on, pyatspi reads the international credits in order, sees them rise, finds the end
# message and clicks "OK", which ends the program with status 0; and reads a table's headings
# and its roles with their names. With it off, and with no bus at all, no ATK library is
# mapped.
source "$(dirname "$0")/lib.sh"

FIXTURE=$(dirname "$0")/../fixtures/international.txt
BUS_PID=
trap '[ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null; cleanup' EXIT

start_xvfb
install_program <"$FIXTURE"
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r BUS_PID; } < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS
unset GNOME_ACCESSIBILITY ACCESSIBILITY_ENABLED

atk_mapped() { grep -E 'libatk|credits-atk' "/proc/$APP_PID/maps" >/dev/null; }

# Off, on a session bus where nobody turned it on, and with no bus at all.
for bus in session none; do
  if [ "$bus" = session ]; then start_program; else DBUS_SESSION_BUS_ADDRESS= start_program; fi
  find_window >/dev/null
  if atk_mapped; then fail "ATK is mapped with assistive technology off ($bus bus)"; fi
  kill "$APP_PID"
  wait_program
done

gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null
start_program
/usr/bin/python3 "$(dirname "$0")/screen_reader.py" "$APP_PID" "$FIXTURE" $((120 * TIME_SCALE)) ||
  fail "the screen reader's view failed; the program wrote: $(cat "$WORK/stderr")"
wait_program
[ "$STATUS" = 0 ] || fail "OK's action gave status $STATUS: $(cat "$WORK/stderr")"

# A table: its headings read as headings, and a role with its names as one item.
TABLE=$(dirname "$0")/../fixtures/table.csv
"$WORK/app/credits" "$TABLE" 2>"$WORK/stderr" &
APP_PID=$!
/usr/bin/python3 "$(dirname "$0")/screen_reader.py" "$APP_PID" "${TABLE%.csv}.read" $((120 * TIME_SCALE)) ||
  fail "the screen reader's view of a table failed; the program wrote: $(cat "$WORK/stderr")"
wait_program
[ "$STATUS" = 0 ] || fail "OK's action on a table gave status $STATUS: $(cat "$WORK/stderr")"
echo "PASS"
