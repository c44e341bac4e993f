# A size forced on the window mid-scroll, as a tiling window manager or `xdotool windowsize`
# does whatever the size hints say: smaller, then larger. The scroll goes on through both,
# and "OK" still ends the program.
source "$(dirname "$0")/lib.sh"

start_xvfb
{ echo 0; for i in $(seq 1 60); do echo "Credits line number $i"; done; } | install_program
start_program
window=$(find_window)

# Waits until the window's pixels differ from what they were when called: the scroll moves.
wait_for_change() {
  local before_shot limit
  before_shot=$(pixels "$window" | md5sum)
  limit=$(deadline 60000)
  until [ "$(pixels "$window" | md5sum)" != "$before_shot" ]; do
    before "$limit" || fail "the window stopped changing at $1"
    running || fail "the program ended at $1: $(cat "$WORK/stderr")"
    sleep 0.1
  done
}

for size in "200 100" "900 600"; do
  read -r w h <<<"$size"
  xdotool windowsize "$window" "$w" "$h"
  limit=$(deadline 60000)
  until [ "$(window_geometry "$window" | cut -d' ' -f3,4)" = "$w $h" ]; do
    before "$limit" || fail "the window never took $w x $h"
    sleep 0.05
  done
  wait_for_change "$w x $h"
  wait_for_change "$w x $h"
  echo "scrolls at $w x $h"
done

xdotool mousemove --window "$window" 12 266 click 1
wait_program
[ "$STATUS" = 0 ] || fail "OK after the resizes gave status $STATUS: $(cat "$WORK/stderr")"
echo PASS
