# The built program in a real window: its size and place, the credits rising mid-scroll with
# their shadow, the end message, and "OK" ending it with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
printf '3\r\nAda Marsh\r\nBen Okafor\r\nChloe Lindqvist\r\n' | install_program
started=$(now_ms)
start_program
window=$(find_window)
# Named for task lists and window switchers, though nothing draws the title.
[ "$(window_titled Credits)" = "$window" ] || fail "the window ($window) is not titled Credits: $(window_titled Credits), $(xprop -id "$window" WM_NAME _NET_WM_NAME)"

read -r x y width height < <(window_geometry "$window")
[ "$width" = 452 ] && [ "$height" = 276 ] || fail "window is ${width}x$height, not 452x276"
[ "$x" = $(((1024 - 452) / 2)) ] && [ "$y" = $(((768 - 276) / 2)) ] || fail "window at $x,$y is not centred"

# Mid-scroll: the three names rise into view, with their shadow.
wait_shadowed_text "$window"

# The end message, once the canvas has gone: with a canvas of 3h + 200 rows that is
# 270 + H + 1 ticks of 10 ms, at least 4.7 s after the start; later on a loaded machine.
wait_end_message "$window"
elapsed=$(($(now_ms) - started))
echo "end message after $elapsed ms"
[ $elapsed -ge 4710 ] || fail "the end message came too early ($elapsed ms)"

# "OK" sits at the client's bottom-left corner, inside a 3-pixel frame.
xdotool mousemove --window "$window" 12 266 click 1
wait_program
[ "$STATUS" = 0 ] || fail "OK ended the program with status $STATUS"
echo PASS
