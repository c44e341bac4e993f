# Natively on Wayland the compositor holds the canvas (subsurfaces cropped by wp_viewporter):
# what weston's output shows of the window is, pixel for pixel, one of the frames of the same
# run off screen, at every look for a second mid-scroll, after the window was covered by a
# full-screen client and shown again, and at the end. With the viewporter hidden (CREDITS_WAYLAND_VIEWPORTER=0) the
# program says once that it draws through SDL's renderer, and shows the same frames. At twice
# the pace (two pixels a tick) the device shows the same frames as the off-screen run too. In
# neither does it write into memory the compositor still holds.
# With --transparent, either way, the desktop shows through all but the lines and "OK".
source "$(dirname "$0")/lib.sh"
OFFSCREEN=${3:?usage: $0 credits xprobe credits_offscreen}

start_xvfb
start_weston --width=800 --height=600
output=$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)
printf '3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n' | install_program
"$OFFSCREEN" "$WORK/app" --hashes >"$WORK/frames"
end_frame=$(tail -n 1 "$WORK/frames")
first_frame=$(head -n 1 "$WORK/frames")

# The window, frame included, as the output shows it now.
window_hash() { "$XPROBE" hash "$output" $((LEFT - 3)) $((TOP - 3)) 452 276; }
shows_a_frame() { grep -qx "$(window_hash)" "$WORK/frames"; }
# For a second, more than a slice's 64 ticks, every look at the window is one of the run's
# frames: a part of the compositor's copy that lagged behind would show a picture that is none.
every_look_a_frame() {
  local until_ms looks=0 look
  until_ms=$(($(now_ms) + 1000))
  while [ "$(now_ms)" -lt "$until_ms" ] || [ "$looks" -lt 10 ]; do
    look=$(window_hash)
    grep -qx "$look" "$WORK/frames" || fail "look $((looks + 1)) at the window was no frame of the run ($1)"
    looks=$((looks + 1))
  done
}

for mode in device fallback faster; do
  wait_output_clear "$output"
  if [ "$mode" = faster ]; then
    # Twice the pace, two pixels a tick, on a canvas no taller than its lines (a count of 0):
    # its foot is in the window whenever they are, and each move leaves rows below it.
    printf '0\nAda Marsh\nBen Okafor\nChloe Lindqvist\n' >"$WORK/app/about.txt"
    "$OFFSCREEN" "$WORK/app" --hashes --speed 2 >"$WORK/frames"
    end_frame=$(tail -n 1 "$WORK/frames")
    first_frame=$(head -n 1 "$WORK/frames")
    CREDITS_WAYLAND_STATS=1 start_native --speed 2
  elif [ "$mode" = device ]; then
    CREDITS_WAYLAND_STATS=1 start_native
  else
    env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" SDL_VIDEODRIVER=wayland CREDITS_WAYLAND_VIEWPORTER=0 \
      "$WORK/app/credits" 2>"$WORK/stderr" &
    APP_PID=$!
  fi
  read -r LEFT TOP _ < <(find_client "$output")
  wait_until "a mid-scroll frame of the off-screen run showed ($mode)" \
    eval 'shows_a_frame && [ "$(window_hash)" != "$first_frame" ] && [ "$(window_hash)" != "$end_frame" ]'
  every_look_a_frame "$mode"
  if [ "$mode" = faster ]; then
    grep -q 'renderer' "$WORK/stderr" && fail "the device fell back at twice the pace: $(cat "$WORK/stderr")"
  elif [ "$mode" = device ]; then
    # Covered by a full-screen client, then shown again: the compositor still has the canvas.
    WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" weston-fullscreen >"$WORK/cover.log" 2>&1 &
    cover=$!
    covered() {
      kill -0 "$cover" 2>/dev/null || fail "the full-screen client ended: $(cat "$WORK/cover.log")"
      [ "$(pixels "$output" | awk -v l="$LEFT" -v t="$TOP" '$1 >= l && $1 < l + 446 && $2 >= t && $2 < t + 270 &&
        $3 == 40 && $4 == 56 && $5 == 96' | wc -l)" = 0 ]
    }
    wait_until "the full-screen client covered the window" covered
    kill "$cover"
    wait "$cover" 2>/dev/null || true
    wait_until "the window showed a frame of the run again once uncovered" shows_a_frame
    grep -q 'renderer' "$WORK/stderr" && fail "the device fell back: $(cat "$WORK/stderr")"
  else
    [ "$(grep -c "no wp_viewporter; the window is drawn through SDL's renderer" "$WORK/stderr")" = 1 ] ||
      fail "the fallback was not said once: $(cat "$WORK/stderr")"
  fi
  limit=$(deadline 120000)
  until [ "$(window_hash)" = "$end_frame" ]; do
    before "$limit" || fail "after the end, the window is not the off-screen run's last frame ($mode)"
    running || fail "the program ended: $(cat "$WORK/stderr")"
    sleep 0.1
  done
  kill -TERM "$APP_PID"
  wait_program
  [ "$STATUS" = 0 ] || fail "SIGTERM gave status $STATUS ($mode): $(cat "$WORK/stderr")"
  if [ "$mode" != fallback ]; then
    # The device never wrote into memory the compositor held, covered or not.
    grep -q '^wayland device: [1-9][0-9]* slices written' "$WORK/stderr" || fail "no slices written: $(cat "$WORK/stderr")"
    grep '^wayland device:' "$WORK/stderr" | grep -qv ' 0 written while it held them' &&
      fail "the device wrote into buffers the compositor held ($mode): $(grep '^wayland device:' "$WORK/stderr")"
  fi
done

# See-through, the output differs from the desktop before the window only where the lines,
# their shadows and "OK" are drawn: an opaque window, black or of its background colour, would
# differ in most of its 446 x 270 pixels.
{ echo 30; for i in $(seq 1 30); do echo "Name number $i"; done; } >"$WORK/app/about.txt"
wait_output_clear "$output"
pixels "$output" >"$WORK/desktop"
differing() { pixels "$output" | awk 'NR == FNR {was[$1 " " $2] = $0; next} was[$1 " " $2] != $0' "$WORK/desktop" - | wc -l; }
yellow() { pixels "$output" | awk '$3 > 200 && $4 > 200 && $5 < 80' | wc -l; }
for viewporter in 1 0; do
  # The one before faded out (a see-through window has no background to wait for: its lines).
  limit=$(deadline 60000)
  until [ "$(yellow)" -lt 10 ]; do
    before "$limit" || fail "the see-through window before stayed on the output"
    sleep 0.05
  done
  env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" SDL_VIDEODRIVER=wayland CREDITS_WAYLAND_VIEWPORTER=$viewporter \
    "$WORK/app/credits" --transparent 2>"$WORK/stderr" &
  APP_PID=$!
  wait_until "the see-through window's lines showed (viewporter $viewporter)" eval '[ "$(yellow)" -gt 500 ]'
  changed=$(differing)
  [ "$changed" -lt 20000 ] || fail "see-through, $changed pixels differ from the desktop (viewporter $viewporter)"
  grep -q 'background is drawn' "$WORK/stderr" && fail "it drew the background: $(cat "$WORK/stderr")"
  kill -TERM "$APP_PID"
  wait_program
done
echo PASS
