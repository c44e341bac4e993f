# --transparent under Wine, as on Windows: where the desktop does not composite (Wine's window
# manager says so) it says so once and draws the background as always; where it does
# (CREDITS_DWM_COMPOSITION=1, with xcompmgr owning _NET_WM_CM_S0 for Wine's X11 windows) the
# window is a layered window with per-pixel alpha and no frame: its pixels are clear where
# nothing is drawn, and the compositor shows the desktop through them.
source "$(dirname "$0")/wine_lib.sh"

{ printf '30\r\n'; for i in $(seq 1 30); do printf 'Name number %d\r\n' "$i"; done; } | install_program
wine "$APP_DIR/credits.exe" --transparent </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
background_drawn_once "$window" "the desktop does not composite.*: the window's background is drawn"
kill "$APP_PID"
wait_program

start_xcompmgr
CREDITS_DWM_COMPOSITION=1 wine "$APP_DIR/credits.exe" --transparent </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
desktop_shows_through "$window"
read -r _ _ width height < <(window_geometry "$window")
[ "$width x $height" = "446 x 270" ] || fail "the see-through window is ${width}x$height, not the client area alone"
grep -q "background is drawn" "$WORK/stderr" && fail "it drew the background: $(cat "$WORK/stderr")"
kill "$APP_PID"
wait_program
kill "$COMPOSITOR_PID"
wait "$COMPOSITOR_PID" 2>/dev/null || true
COMPOSITOR_PID=
echo PASS
