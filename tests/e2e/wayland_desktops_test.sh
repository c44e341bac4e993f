# The window on the compositors people run, each started and left alone for 3 s before the
# program starts, as a desktop's compositor has run for hours: past weston's start-up fade,
# it repaints only what its clients tell it changed. At every look for a second mid-scroll
# the window is, pixel for pixel, one of the frames of the same run off screen, and at the
# end it is the last one.
#
# usage: wayland_desktops_test.sh credits xprobe credits_offscreen COMPOSITOR, one of
#   weston          weston 10 as installed (its GL renderer, its start-up fade)
#   weston-zoom     the same with window animations ([shell] animation=zoom)
#   weston-scale2   on an output of scale 2: the window drawn at 192 dpi
#   mutter          mutter 43, nested, on a session bus of its own
#   sway            sway on wlroots' X11 backend, run as an unprivileged user (it refuses root)
#   xwayland        the program as an X11 client, through weston's Xwayland
source "$(dirname "$0")/lib.sh"
OFFSCREEN=${3:?usage: $0 credits xprobe credits_offscreen COMPOSITOR}
COMPOSITOR=${4:?usage: $0 credits xprobe credits_offscreen COMPOSITOR}

printf '3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n' | install_program
dpi=96
first_child_window() { xwininfo -root -children | awk '/^ +0x/ {print $1; found = 1; exit} END {exit !found}'; }
# Prints the compositor's output window as COMMAND... finds it, once it shows (it may come a
# little after the compositor's socket).
output_window() {
  local limit found
  limit=$(deadline 60000)
  while before "$limit"; do
    found=$("$@" 2>/dev/null) || true
    [ -n "$found" ] && echo "$found" && return 0
    kill -0 "$COMPOSITOR_PID" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
case "$COMPOSITOR" in
  weston)
    start_xvfb
    start_weston --width=800 --height=600
    output=$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)
    ;;
  weston-zoom)
    start_xvfb
    printf '[shell]\nanimation=zoom\n' >"$WORK/weston.ini"
    start_weston --width=800 --height=600 --config="$WORK/weston.ini"
    output=$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)
    ;;
  weston-scale2)
    start_xvfb 1400x900x24
    start_weston --width=640 --height=400 --scale=2
    output=$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)
    dpi=192
    ;;
  mutter)
    start_xvfb
    start_mutter
    # Its output's window may come a little after its socket.
    output=$(output_window window_titled mutter) || fail "mutter showed no output window: $(cat "$WORK/mutter.log")"
    ;;
  sway)
    start_xvfb 1024x768x24 -ac
    start_sway
    output=$(output_window first_child_window) || fail "sway showed no output window: $(cat "$WORK/sway.log")"
    ;;
  xwayland)
    start_xvfb
    start_weston --width=800 --height=600 --xwayland
    output=$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)
    ;;
  *) fail "no such compositor: $COMPOSITOR" ;;
esac
[ -n "$output" ] || fail "no output window of $COMPOSITOR"
"$OFFSCREEN" "$WORK/app" --hashes --dpi "$dpi" >"$WORK/frames"
end_frame=$(tail -n 1 "$WORK/frames")
first_frame=$(head -n 1 "$WORK/frames")

# The pointer at the output's bottom-left corner, where no window is: a compositor draws its
# cursor (weston at its output's centre until the pointer comes). Moved before the wait, so
# that the repaint it makes is long over when the program starts.
output_h=$(xwininfo -id "$output" | awk '/Height:/ {print $2}')
xdotool mousemove --window "$output" 1 $((output_h - 2))
# A desktop's compositor has been running long before the program starts: this is what the
# test is about, not a wait for something to happen.
sleep 3
kill -0 "$COMPOSITOR_PID" 2>/dev/null || fail "$COMPOSITOR ended: $(cat "$WORK"/*.log)"

if [ "$COMPOSITOR" = xwayland ]; then
  start_xwayland_client
else
  env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" SDL_VIDEODRIVER=wayland "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
fi
# The client area at its full size: an opening animation shows it smaller first.
frame=$((dpi / 32)) wide=$((446 * dpi / 96)) high=$((270 * dpi / 96))
wait_until "the client area showed at ${wide}x$high on $COMPOSITOR" \
  eval 'read -r LEFT TOP WIDTH HEIGHT < <(find_client "$output") && [ "$WIDTH $HEIGHT" = "$wide $high" ]'
window_hash() {
  "$XPROBE" hash "$output" $((LEFT - frame)) $((TOP - frame)) $((WIDTH + 2 * frame)) $((HEIGHT + 2 * frame))
}
# A frame of the run with credits in it: neither the empty window before the canvas comes
# nor the end message (a window that never showed the credits shows both).
mid_scroll() {
  local look
  look=$(window_hash)
  [ "$look" != "$first_frame" ] && [ "$look" != "$end_frame" ] && grep -qx "$look" "$WORK/frames"
}

wait_until "a mid-scroll frame of the off-screen run showed on $COMPOSITOR" mid_scroll
until_ms=$(($(now_ms) + 1000))
looks=0
while [ "$(now_ms)" -lt "$until_ms" ] || [ "$looks" -lt 10 ]; do
  look=$(window_hash)
  grep -qx "$look" "$WORK/frames" || fail "look $((looks + 1)) at the window on $COMPOSITOR was no frame of the run"
  looks=$((looks + 1))
done
grep -q 'renderer' "$WORK/stderr" && fail "the window fell back to SDL's renderer: $(cat "$WORK/stderr")"
wait_until "the window on $COMPOSITOR showed the off-screen run's last frame" eval '[ "$(window_hash)" = "$end_frame" ]'
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "SIGTERM gave status $STATUS on $COMPOSITOR: $(cat "$WORK/stderr")"
echo PASS
