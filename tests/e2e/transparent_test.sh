# --transparent on X11, as a user meets it: with no compositing manager it says so once and
# draws the background as always; with one (xcompmgr owns _NET_WM_CM_S0) the window has a
# 32-bit visual with alpha and no frame, so the compositor shows the desktop through where
# the window draws nothing: its pixels are clear there, and the desktop shows on the screen.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768x24 +extension Composite
{ echo 30; for i in $(seq 1 30); do echo "Name number $i"; done; } | install_program

"$WORK/app/credits" --transparent 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
painted() { pixels "$window" | awk '$1 == 200 && $2 == 200 && $3 == 40 && $4 == 56 && $5 == 96 {found = 1} END {exit !found}'; }
wait_until "the background was drawn with no compositor" painted
[ "$(grep -c "no compositing manager runs (nothing owns _NET_WM_CM_S0): the window's background is drawn" "$WORK/stderr")" = 1 ] ||
  fail "no single report of the missing compositor: $(cat "$WORK/stderr")"
kill "$APP_PID"
wait_program

xcompmgr >"$WORK/xcompmgr.log" 2>&1 &
COMPOSITOR_PID=$!
wait_until "xcompmgr took _NET_WM_CM_S0" eval '"$XPROBE" owner _NET_WM_CM_S0 >/dev/null'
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
wait_until "yellow lines rose into the see-through window" \
  eval '[ "$(pixels "$window" | awk '\''$3 == 255 && $4 == 255 && $5 == 0 && $6 == 255'\'' | wc -l)" -gt 500 ]'
desktop_shows_through "$window"
kill "$APP_PID"
wait_program
echo PASS
