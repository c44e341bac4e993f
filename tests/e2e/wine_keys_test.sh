# The Windows program's keyboard under Wine: Escape closes the window, Return clicks the
# focused "OK", and Space clicks it as a native button does; a close request from the
# desktop (WM_DELETE_WINDOW, which Wine makes a WM_CLOSE) ends it too. Each ends with status 0.
# Then the keys and the wheel that move the credits by hand.
source "$(dirname "$0")/wine_lib.sh"

printf '1\r\nAda\r\n' | install_program
for key in Escape Return space; do
  start_program
  window=$(find_window)
  type_once "$window" "$key"
  wait_program
  [ "$STATUS" = 0 ] || fail "$key gave status $STATUS"
done

start_program
window=$(find_window)
"$XPROBE" close "$window"
wait_program
[ "$STATUS" = 0 ] || fail "a close request gave status $STATUS"

# Moving the credits by hand: End goes to the end message, Up back from it, and the wheel
# turned towards the user on to it again; each key and notch once, with the keyboard given.
{ printf '30\r\n'; for i in $(seq 1 30); do printf 'Name number %d\r\n' "$i"; done; } >"$APP_DIR/about.txt"
message_shows() { [ "$(end_message_pixels "$window")" -gt 50 ]; }
message_gone() { [ "$(end_message_pixels "$window")" -lt 50 ]; }
start_program
window=$(find_window)
type_once "$window" End
wait_until "End showed the end message" message_shows
xdotool key --clearmodifiers Up
wait_until "Up took the end message away" message_gone
xdotool mousemove --window "$window" 200 100
# A notch is three lines on, and Up went one line back from the end.
xdotool click 5
wait_until "the wheel moved on to the end message" message_shows
kill -TERM "$APP_PID" 2>/dev/null || true
wait_program

# Animations turned off in the desktop's settings (SPI_SETCLIENTAREAANIMATION, which Wine
# keeps for the next process): the credits open paused with the first line at the top, and
# P starts them. The setting goes back on however the test ends.
animation=${3:?usage: $0 credits.exe xprobe client_area_animation.exe}
trap 'wine "$animation" 1 >/dev/null 2>&1 || true; cleanup' EXIT
wine "$animation" 0 || fail "could not turn the desktop's animations off"
yellow_at_top() { pixels "$1" | awk '$2 >= 3 && $2 < 30 && $3 > 200 && $4 > 200 && $5 < 80' | wc -l; }
start_program
window=$(find_window)
limit=$(deadline 60000)
until background_painted "$window"; do
  before "$limit" || fail "the window was never painted"
  sleep 0.05
done
[ "$(yellow_at_top "$window")" -gt 30 ] || fail "with animations off, the credits did not open at their first line"
# Once: a second P would pause it again. Paused, the window never changes; started, it does.
paused_look=$("$XPROBE" hash "$window")
type_once "$window" p
wait_for_change "$window" "$paused_look" "P started the scroll"
kill -TERM "$APP_PID" 2>/dev/null || true
wait_program
echo PASS
