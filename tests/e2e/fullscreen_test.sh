# Full screen, as a user meets it on an X server with no window manager: --fullscreen covers
# the whole screen; the pointer is hidden, shows with "OK" when it moves, and both hide once
# it rests; F11 brings the window of its own size back and F11 again fills the screen; "+"
# speeds the scroll up; a new size for the monitor builds it anew; Escape ends it.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280x720x24
{ echo 60; for i in $(seq 1 60); do echo "Name number $i"; done; } | install_program

"$WORK/app/credits" --fullscreen 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
covers() { [ "$(window_geometry "$window")" = "0 0 1280 720" ]; }
wait_until "the window covered the screen (it is $(window_geometry "$window"))" covers
cursor() { "$XPROBE" cursor -; }
# "OK" at the client area's corner (the 446 x 270 area at 720/270 = 2.67 x is 1189 wide,
# centred from x 45; the button 88 x 56 from y 683): it shows where its rectangle is not the
# background that a corner no line reaches has.
painted() { pixels "$window" | awk '$1 == 1200 && $2 == 20 && $3 == 40 && $4 == 56 && $5 == 96 {found = 1} END {exit !found}'; }
wait_until "the window showed its background" painted
start_watch "$window" 50 690 1200 20 30 25
wait_until "the pointer and \"OK\" hid over the screen it fills" eval '[ "$(tail -n 1 "$WORK/watch")" = "hidden same" ]'
grep -q differ "$WORK/watch" && fail "\"OK\" showed before the pointer moved"
rested=$(watch_lines)
xdotool mousemove 600 300
shown=$(watch_for "the pointer and \"OK\" showed as it moved" "$rested" "^shown differ$")
watch_for "the pointer and \"OK\" hid once it rested" "$shown" "^hidden same$" >/dev/null
stop_watch

xdotool key --clearmodifiers F11
wait_until "F11 brought the window of its own size back" eval '[ "$(window_geometry "$window" | cut -d" " -f3-)" = "452 276" ]'
[ "$(cursor)" = shown ] || fail "the pointer stayed hidden over the window of its own size"
xdotool key --clearmodifiers F11
wait_until "F11 filled the screen again" covers

# "+" three times is eight times the pace: the run ends in an eighth of its time. At 1x the
# 60 lines (some 50 rows each at 2.67 x) and the screen take over 14 s, 267 rows a second; the
# end message must come within half that of the presses, whatever the load.
plus_shortens_the_run "$window" 360 400 7000

# The monitor's resolution changed (here the window given another size, as a window manager
# gives a full-screen window the monitor's new one): the window is built anew at that size,
# the end message centred in it, at half its height.
xdotool windowsize "$window" 1000 600
end_centre() { pixels "$window" | awk '$2 >= 290 && $2 < 330 && $3 > 200 && $4 > 200 && $5 > 200 {s += $1; n++} END {if (n > 50) print int(s / n)}'; }
wait_until "the end message centred in the window's new size" eval 'c=$(end_centre); [ -n "$c" ] && [ "$c" -gt 470 ] && [ "$c" -lt 530 ]'

xdotool key --clearmodifiers Escape
wait_program
[ "$STATUS" = 0 ] || fail "Escape in full screen gave status $STATUS"

# A monitor the desktop does not have is a clear failure, in the failure box too.
"$WORK/app/credits" --fullscreen --monitor 3 2>"$WORK/stderr" &
APP_PID=$!
dismiss_box
wait_program
grep -q "there is no monitor 3 to fill: this desktop has 1" "$WORK/stderr" || fail "no clear report: $(cat "$WORK/stderr")"
[ "$STATUS" = 1 ] || fail "a missing monitor gave status $STATUS"
echo "ok"
