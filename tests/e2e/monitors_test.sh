# Two monitors side by side: the window centres on the one that holds the pointer, never
# across the seam. First one X screen split into two RandR monitors (as xrandr --setmonitor
# or a driver spanning two panels makes it), then two real outputs of a Wayland compositor
# seen through Xwayland, where the compositor has the last word on the place.
source "$(dirname "$0")/lib.sh"

start_xvfb 2048x768x24
xrandr --setmonitor left 1024/270x768/203+0+0 none >/dev/null
xrandr --setmonitor right 1024/270x768/203+1024+0 none >/dev/null
printf '1\nAda\n' | install_program
for case in "1500 400 1310" "100 100 286"; do
  read -r px py want_x <<<"$case"
  xdotool mousemove "$px" "$py"
  start_program
  window=$(find_window)
  read -r x y _ _ < <(window_geometry "$window")
  [ "$x" = "$want_x" ] && [ "$y" = $(((768 - 276) / 2)) ] ||
    fail "with the pointer at $px,$py the window is at $x,$y, not centred on that monitor at $want_x"
  kill -TERM "$APP_PID"
  wait_program
done

# A monitor smaller than the window (320 x 200, at the left monitor's bottom-left corner):
# the window keeps its bottom-left corner on it, where "OK" is, so that a click can end it.
xrandr --setmonitor tiny 320/85x200/53+0+568 none >/dev/null
xdotool mousemove 100 700
start_program
window=$(find_window)
read -r x y w h < <(window_geometry "$window")
[ "$x" = 0 ] && [ $((y + h)) = 768 ] || fail "on a 320 x 200 monitor the window is at $x,$y (${w}x$h): OK is off it"
xdotool mousemove $((x + 3 + 10)) $((y + 3 + 262)) click 1
wait_program
[ "$STATUS" = 0 ] || fail "OK on a small monitor gave status $STATUS"
xrandr --delmonitor tiny >/dev/null

# Xwayland under weston with two outputs: a window wholly on one of them.
start_weston --width=800 --height=600 --output-count=2 --xwayland
start_xwayland_client
xwayland=$XWAYLAND_DISPLAY
window=$(DISPLAY=$xwayland find_window)
read -r x y w h < <(DISPLAY=$xwayland window_geometry "$window")
echo "under Xwayland at $x,$y, ${w}x$h; outputs: $(DISPLAY=$xwayland xrandr --listmonitors | tail -n +2 | xargs)"
on_one=0
while read -r geometry; do
  IFS='/x+' read -r mw _ mh _ mx my <<<"$geometry"
  [ "$x" -ge "$mx" ] && [ "$y" -ge "$my" ] && [ $((x + w)) -le $((mx + mw)) ] && [ $((y + h)) -le $((my + mh)) ] && on_one=1
done < <(DISPLAY=$xwayland xrandr --listmonitors | awk 'NR > 1 {print $3}')
[ "$on_one" = 1 ] || fail "the window at $x,$y straddles two outputs"
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "SIGTERM under Xwayland gave status $STATUS"
echo PASS
