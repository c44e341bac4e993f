# Native Wayland (SDL's wayland video driver under weston): the window shows where the
# compositor puts it, the credits rise, the end message comes, and "OK", Return and Escape
# each end the program with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_weston --width=800 --height=600
output=$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)
printf '1\nAda Marsh\n' | install_program

# Counts the pixels of the output in rows [$1, $2) that pass awk test $3 on r, g, b.
count_pixels() { pixels "$output" | awk -v from="$1" -v to="$2" "\$2 >= from && \$2 < to && ($3)" | wc -l; }

start_native
read -r left top _ < <(find_client "$output")
echo "client area at $left,$top of the output"
limit=$(deadline 60000)
until [ "$(count_pixels "$top" $((top + 270)) '$3 > 200 && $4 > 200 && $5 < 80')" -gt 100 ]; do
  before "$limit" || fail "no yellow credits rose into view"
  sleep 0.1
done
limit=$(deadline 120000)
until [ "$(count_pixels $((top + 135)) $((top + 150)) '$3 > 200 && $4 > 200 && $5 > 200')" -gt 50 ]; do
  before "$limit" || fail "no end message"
  running || fail "the program ended before its end message: $(cat "$WORK/stderr")"
  sleep 0.1
done
kill -TERM "$APP_PID"
wait_program

# "OK", Return and Escape, each once, when the compositor has given the window the pointer or
# the keyboard (the client's own protocol says so): a program that drops the first click or
# key fails.
click_ok_once "$output" 446x270 10 262

for key in Return Escape; do
  wait_output_clear "$output"
  start_native traced
  read -r left top _ < <(find_client "$output" 446x270)
  give_keyboard "$output" $((left + 200)) $((top + 20))
  xdotool key --clearmodifiers "$key"
  wait_program
  [ "$STATUS" = 0 ] || fail "$key gave status $STATUS"
done

# A quit signal reaches the program through SDL's own wait too.
wait_output_clear "$output"
start_native
find_client "$output" >/dev/null
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "SIGTERM gave status $STATUS: $(cat "$WORK/stderr")"

# --fullscreen covers the output (xdg_toplevel.set_fullscreen): its four corners are the
# window's background, where weston's own desktop showed before. The pointer, which weston
# draws into its output, shows where it moves and hides once it rests; "+" three times (eight
# times the pace) brings the end message within half the 1x run of the 30 lines, over 10 s.
{ echo 30; for i in $(seq 1 30); do echo "Name number $i"; done; } >"$WORK/app/about.txt"
corners() {
  pixels "$output" | awk '($1 == 0 || $1 == 799) && ($2 == 0 || $2 == 599) && $3 == 40 && $4 == 56 && $5 == 96' | wc -l
}
wait_output_clear "$output"
[ "$(corners)" = 4 ] && fail "the output's corners are the window's colour before it shows"
start_native traced --fullscreen
wait_until "the window filled the output" eval '[ "$(corners)" = 4 ]'
# Around (700, 100), right of every line: the background, as at (750, 100), but for a pointer
# drawn there (weston draws it into its output; the X server's own pointer plays no part).
start_watch "$output" 700 100 750 100 16 20
wait_until "the output was looked at" eval '[ -s "$WORK/watch" ]'
rested=$(watch_lines)
point_into "$output" 700 100
shown=$(watch_for "the pointer showed where it moved" "$rested" " differ$")
watch_for "the pointer hid once it rested" "$shown" " same$" >/dev/null
stop_watch
give_keyboard "$output" 700 100
# The end message at half the 484-row client area, from row 58 of the output.
plus_shortens_the_run "$output" 300 330 5000
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "SIGTERM in full screen gave status $STATUS"
echo PASS
