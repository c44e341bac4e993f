# Native Wayland on an output of scale 2 (weston --scale=2): the window has the output's
# pixels, a 892 x 540 client area drawn at 192 dpi, not a 96-dpi one the compositor doubles;
# "OK" is where the layout puts it at that resolution, through the compositor's halved pointer.
source "$(dirname "$0")/lib.sh"

start_xvfb 1400x900x24
start_weston --width=640 --height=400 --scale=2
output=$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)
printf '1\nAda Marsh\n' | install_program
start_native

limit=$(deadline 60000)
until read -r left top width height < <(find_client "$output") && [ "$width" = 892 ] && [ "$height" = 540 ]; do
  before "$limit" || fail "the client area is ${width}x$height on a 2x output, not 892x540"
  sleep 0.1
done

# Drawn at 192 dpi: the face is more than 18 rows tall (12 at 96 dpi), and its edges fall on
# odd columns as well as even ones, which a doubled 96-dpi image never has.
face_edges() {
  pixels "$output" | awk -v left="$left" -v top="$top" -v width="$width" -v height="$height" '
    $1 >= left && $1 < left + width && $2 >= top && $2 < top + height {
      yellow = $3 > 200 && $4 > 200 && $5 < 80
      if (yellow) { rows[$2] = 1; if (!(last_row == $2 && last_x == $1 - 1 && last_yellow)) parity[($1 - left) % 2] = 1 }
      last_row = $2; last_x = $1; last_yellow = yellow
    }
    END { print length(rows), (0 in parity) && (1 in parity) }'
}
limit=$(deadline 60000)
until read -r rows both < <(face_edges) && [ "$rows" -gt 18 ] && [ "$both" = 1 ]; do
  before "$limit" || fail "no text drawn at 192 dpi came into view (face rows $rows, edges on both parities $both)"
  running || fail "the program ended early: $(cat "$WORK/stderr")"
  sleep 0.1
done

# The button: 0, 512, 66 x 42 pixels of client area at 192 dpi, clicked once the compositor
# has given the window the pointer there.
kill -TERM "$APP_PID"
wait_program
click_ok_once "$output" 892x540 20 525
echo PASS
