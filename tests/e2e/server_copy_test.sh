# On X11 the server keeps the window's image and does each tick's copy: what the window shows
# is still, pixel for pixel, what the same run shows through the client-side images off
# screen; an expose mid-scroll and after the end message is served from the server's copy;
# and a long file leaves the X server's memory bounded.
source "$(dirname "$0")/lib.sh"
OFFSCREEN=${3:?usage: $0 credits xprobe credits_offscreen}

start_xvfb
printf '3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n' | install_program
"$OFFSCREEN" "$WORK/app" --hashes >"$WORK/frames"
end_frame=$(tail -n 1 "$WORK/frames")

start_program
window=$(find_window)
# Mid-scroll: a look at the window is one of the run's frames. (A look may fall between the
# copy of a tick and the button drawn over it: look again.)
limit=$(deadline 60000)
until grep -qx "$("$XPROBE" hash "$window")" "$WORK/frames" && [ "$("$XPROBE" hash "$window")" != "$(head -n 1 "$WORK/frames")" ]; do
  before "$limit" || fail "mid-scroll, the window showed no frame of the off-screen run"
  sleep 0.05
done
# An expose mid-scroll, while the ticks' copies have gone straight into the window: the whole
# window comes back from the server's copy as one of the frames.
"$XPROBE" expose "$window"
limit=$(deadline 60000)
until grep -qx "$("$XPROBE" hash "$window")" "$WORK/frames"; do
  before "$limit" || fail "after an expose mid-scroll, the window showed no frame of the off-screen run"
  running || fail "the program ended: $(cat "$WORK/stderr")"
  sleep 0.05
done

# After the end message: exactly the off-screen run's last frame, and again after an expose.
limit=$(deadline 120000)
until [ "$("$XPROBE" hash "$window")" = "$end_frame" ]; do
  before "$limit" || fail "after the end, the window is not the off-screen run's last frame"
  running || fail "the program ended: $(cat "$WORK/stderr")"
  sleep 0.1
done
"$XPROBE" expose "$window"
limit=$(deadline 60000)
until [ "$("$XPROBE" hash "$window")" = "$end_frame" ]; do
  before "$limit" || fail "after an expose, the end message is gone"
  sleep 0.1
done
kill -TERM "$APP_PID"
wait_program

# 10,000 lines: the server holds a few bands of the canvas, not its 381 MB.
{ echo 10000; for ((i = 1; i <= 10000; i++)); do echo "Credits line number $i"; done; } >"$WORK/app/about.txt"
server_kb() { awk '/VmRSS/ {print $2}' "/proc/$XVFB_PID/status"; }
before_kb=$(server_kb)
start_program
window=$(find_window)
first=$("$XPROBE" hash "$window")
for _ in 1 2 3; do  # through several bands: the picture keeps changing
  wait_for_change "$window" "$first" "the long file scrolls on"
  first=$("$XPROBE" hash "$window")
  sleep 0.7  # let bands come and go; the bound below is what is checked
done
grown_kb=$(($(server_kb) - before_kb))
echo "X server grew by $grown_kb kB for 10,000 lines"
[ "$grown_kb" -lt $((32 * 1024)) ] || fail "the X server grew by $grown_kb kB"
kill -TERM "$APP_PID"
wait_program
echo PASS
