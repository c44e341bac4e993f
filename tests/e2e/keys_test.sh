# The keyboard: Escape closes the window, Return presses the focused "OK", and Space presses
# it on its way down (the button shows pressed) and clicks it on its way up. Each ends the
# program with status 0. Then the keys and the wheel that move the credits by hand.
source "$(dirname "$0")/lib.sh"

start_xvfb
printf '1\nAda\n' | install_program

# Window pixel (3, 259) is the button's top-left corner: light when up, dark when pressed.
button_corner() { pixels "$1" | awk '$1 == 3 && $2 == 259 {print ($3 > 200 ? "up" : $3 < 30 ? "down" : "other")}'; }

for key in Escape Return; do
  start_program
  window=$(find_window)
  xdotool key --clearmodifiers "$key"
  wait_program
  [ "$STATUS" = 0 ] || fail "$key gave status $STATUS"
done

# A key held from before the window showed was pressed for something else: the window shows
# and scrolls through its repeats, and the key acts once pressed again.
for key in Escape Return; do
  xdotool keydown "$key"
  start_program
  window=$(find_window)
  wait_shadowed_text "$window"
  running || fail "$key held from before the window ended the program"
  xdotool keyup "$key"
  xdotool key --clearmodifiers "$key"
  wait_program
  [ "$STATUS" = 0 ] || fail "$key pressed again gave status $STATUS"
  echo "$key held from before: acted only when pressed again"
done

start_program
window=$(find_window)
[ "$(button_corner "$window")" = up ] || fail "the button does not look up at the start"
xdotool keydown space
limit=$(deadline 60000)
until [ "$(button_corner "$window")" = down ]; do
  before "$limit" || fail "Space down did not press the button"
  running || fail "Space down ended the program: a button acts on release"
  sleep 0.05
done
running || fail "Space down ended the program: a button acts on release"
xdotool keyup space
wait_program
[ "$STATUS" = 0 ] || fail "Space gave status $STATUS"

# Moving the credits by hand, in a real window: Home brings the first line to the window's
# top (its yellow on the top rows), End to the end message, Up back from it, and the wheel
# turned towards the user moves on again to the end; a held P pauses once.
{ echo 30; for i in $(seq 1 30); do echo "Name number $i"; done; } >"$WORK/app/about.txt"
yellow_at_top() { pixels "$1" | awk '$2 >= 3 && $2 < 30 && $3 > 200 && $4 > 200 && $5 < 80' | wc -l; }
start_program
window=$(find_window)
xdotool key --clearmodifiers p
xdotool key --clearmodifiers Home
wait_until "Home brought the first line to the top" eval '[ "$(yellow_at_top "$window")" -gt 30 ]'
xdotool key --clearmodifiers End
wait_until "End showed the end message" eval '[ "$(end_message_pixels "$window")" -gt 50 ]'
xdotool key --clearmodifiers Up
wait_until "Up took the end message away" eval '[ "$(end_message_pixels "$window")" -lt 50 ]'  # the frame's edges are light too
# Down held, from the first line: the desktop repeats it, and each repeat moves a line on, to
# the end message 30 lines on (a key that moved once a press would stay near the start).
xdotool key --clearmodifiers Home
wait_until "Home brought the first line back to the top" eval '[ "$(yellow_at_top "$window")" -gt 30 ]'
xdotool keydown Down
wait_until "Down held moved on to the end message" eval '[ "$(end_message_pixels "$window")" -gt 50 ]'
xdotool keyup Down
xdotool key --clearmodifiers Up
wait_until "Up took the end message away again" eval '[ "$(end_message_pixels "$window")" -lt 50 ]'
xdotool mousemove --window "$window" 200 100
for _ in 1 2 3 4; do xdotool click 5; done
wait_until "the wheel moved on to the end message" eval '[ "$(end_message_pixels "$window")" -gt 50 ]'
# P held a second: the desktop repeats it, and the credits pause once, not once a repeat
# (each move above paused them: P first sets them going again).
xdotool key --clearmodifiers Home p
shown=$("$XPROBE" hash "$window")
wait_until "P set the credits going again" eval '[ "$("$XPROBE" hash "$window")" != "$shown" ]'
xdotool keydown p
# Paused: the picture settles, and from then on each look through the hold is the same.
wait_until "P held paused the credits" eval 'a=$("$XPROBE" hash "$window"); sleep 0.05; [ "$("$XPROBE" hash "$window")" = "$a" ]'
held=$("$XPROBE" hash "$window")
until_ms=$(($(now_ms) + 1000))
while [ "$(now_ms)" -lt "$until_ms" ]; do
  [ "$("$XPROBE" hash "$window")" = "$held" ] || fail "a repeat of P held set the credits going again"
done
xdotool keyup p
[ "$("$XPROBE" hash "$window")" = "$held" ] || fail "the credits moved once P held was let go"
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "the moved credits ended with $STATUS"

# A desktop that asks for less motion (XSETTINGS' Gtk/EnableAnimations 0, as GNOME publishes
# it with animations off): the credits open paused with the first line at the window's top,
# where a scroll that starts by itself never has it; P starts them.
printf 'Gtk/EnableAnimations 0\n' >"$WORK/xsettingsd.conf"
xsettingsd -c "$WORK/xsettingsd.conf" >"$WORK/xsettingsd.log" 2>&1 &
settings_pid=$!
limit=$(deadline 60000)
until "$XPROBE" owner _XSETTINGS_S0 >/dev/null; do
  before "$limit" || fail "xsettingsd did not start: $(cat "$WORK/xsettingsd.log")"
  sleep 0.05
done
start_program
window=$(find_window)
# The window's first picture (its background showing) already has the first line at the
# top; a scroll that starts by itself shows nothing of the canvas for its first 2.7 s.
wait_until "the window was painted" background_painted "$window"
[ "$(yellow_at_top "$window")" -gt 30 ] || fail "with less motion asked for, the credits did not open at their first line"
# Paused, the window never changes; started, it does.
paused_look=$("$XPROBE" hash "$window")
xdotool key --clearmodifiers p
wait_for_change "$window" "$paused_look" "P started the scroll"
kill -TERM "$APP_PID"
wait_program
kill "$settings_pid"
echo PASS
