# The keyboard: Escape closes the window, Return presses the focused "OK", and Space presses
# it on its way down (the button shows pressed) and clicks it on its way up. Each ends the
# program with status 0.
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
echo PASS
