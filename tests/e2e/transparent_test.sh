# --transparent on X11, as a user meets it: with no compositing manager it says so once and
# draws the background as always; with one (xcompmgr owns _NET_WM_CM_S0) the window has a
# 32-bit visual with alpha and no frame, so the compositor shows the desktop through where
# the window draws nothing: its pixels are clear there, and the desktop shows on the screen;
# once it quits, the window draws its background.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768x24 +extension Composite
{ echo 30; for i in $(seq 1 30); do echo "Name number $i"; done; } | install_program

"$WORK/app/credits" --transparent 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
background_drawn_once "$window" "no compositing manager runs (nothing owns _NET_WM_CM_S0): the window's background is drawn"
kill "$APP_PID"
wait_program

start_xcompmgr
"$WORK/app/credits" --transparent 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
depth=$(xwininfo -id "$window" | awk '/Depth:/ {print $2}')
[ "$depth" = 32 ] || fail "the see-through window's visual is $depth bits deep, not 32"
read -r _ _ width height < <(window_geometry "$window")
[ "$width x $height" = "446 x 270" ] || fail "the see-through window is ${width}x$height, not the client area alone"
[ -s "$WORK/stderr" ] && fail "it said something with a compositor: $(cat "$WORK/stderr")"
# Its own pixels: clear where nothing is drawn, opaque in the yellow face. What the compositor
# makes of them, on the root window: where the window is, mostly xcompmgr's grey desktop.
desktop_shows_through "$window"
# The compositing manager quits mid-run: the window draws its background from then on, as
# with none from the start, and says so once.
kill "$COMPOSITOR_PID"
wait "$COMPOSITOR_PID" 2>/dev/null || true
COMPOSITOR_PID=
background_drawn_once "$window" "the compositing manager has gone: the window's background is drawn"
kill "$APP_PID"
wait_program
echo PASS
