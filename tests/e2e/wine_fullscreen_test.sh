# Full screen under Wine, as on Windows: --fullscreen is a popup over the monitor's whole
# rectangle; the pointer hides over it, and shows with "OK" when it moves; "+" shortens the
# run; F11 brings the window of its own size back, and where the user had moved it before
# filling the monitor, it comes back there; Escape ends it.
source "$(dirname "$0")/wine_lib.sh"

{ printf '40\r\n'; for i in $(seq 1 40); do printf 'Name number %d\r\n' "$i"; done; } | install_program
wine "$APP_DIR/credits.exe" --fullscreen </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
wait_until "the window covered the screen (it is $(window_geometry "$window"))" \
  eval '[ "$(window_geometry "$window")" = "0 0 1024 768" ]'
# "OK" at the client area's corner: at 1024/446 = 2.3 x the client area is 1024 x 620 from
# y 74, the button from y 74 + 589: it shows where that corner differs from the credits' right.
start_watch "$window" 10 670 980 100 30 20
wait_until "the pointer and \"OK\" hid at rest" eval '[ "$(tail -n 1 "$WORK/watch")" = "hidden same" ]'
rested=$(watch_lines)
xdotool mousemove 500 400
shown=$(watch_for "the pointer and \"OK\" showed as it moved" "$rested" "^shown differ$")
watch_for "the pointer and \"OK\" hid once it rested" "$shown" "^hidden same$" >/dev/null
stop_watch
# "+" three times is eight times the pace: at 1x the 40 lines (some 47 rows each at 2.3 x)
# and the screen take over 11 s, 230 rows a second; the end message comes within half that.
focus_window "$window"
plus_shortens_the_run "$window" 384 420 5500
xdotool key --clearmodifiers F11
wait_until "F11 brought the window of its own size back" \
  eval '[ "$(window_geometry "$window" | cut -d" " -f3-)" = "452 276" ]'
xdotool key --clearmodifiers Escape
wait_program
[ "$STATUS" = 0 ] || fail "Escape gave status $STATUS"

# Moved, then F11 twice: back where it was moved to, not in the middle.
wine "$APP_DIR/credits.exe" </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
wine "${4:?usage: $0 credits.exe xprobe client_area_animation.exe move_window.exe}" 100 50 </dev/null >/dev/null 2>&1 ||
  fail "the window could not be moved"
wait_until "the window moved" eval '[ "$(window_geometry "$window" | cut -d" " -f1-2)" = "100 50" ]'
focus_window "$window"
xdotool key --clearmodifiers F11
wait_until "F11 filled the screen" eval '[ "$(window_geometry "$window")" = "0 0 1024 768" ]'
xdotool key --clearmodifiers F11
wait_until "F11 again brought the window back where it was (it is $(window_geometry "$window"))" \
  eval '[ "$(window_geometry "$window")" = "100 50 452 276" ]'
xdotool key --clearmodifiers Escape
wait_program
echo PASS
