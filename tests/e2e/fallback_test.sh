# An X server whose visual does not hold the program's XRGB pixels as they are (16 bits a
# pixel): the window is composed into SDL's window surface instead of kept by the server,
# without a word. The credits rise with their shadow, the end message shows, standard error
# stays empty, and "OK" ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768x16
printf '3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n' | install_program
start_program
window=$(find_window)

# Yellow at 16 bits is 255, 255, 0 still; the shadow is black.
limit=$(deadline 60000)
until pixels "$window" | awk '$3 > 200 && $4 > 200 && $5 < 80 {n++} END {exit !(n > 100)}'; do
  before "$limit" || fail "no yellow credits rose into view at 16 bits a pixel"
  running || fail "the program ended: $(cat "$WORK/stderr")"
  sleep 0.1
done
wait_end_message "$window"
[ ! -s "$WORK/stderr" ] || fail "the program wrote: $(cat "$WORK/stderr")"
xdotool mousemove --window "$window" 12 266 click 1
wait_program
[ "$STATUS" = 0 ] || fail "OK gave status $STATUS: $(cat "$WORK/stderr")"
echo PASS
