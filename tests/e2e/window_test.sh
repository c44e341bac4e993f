# The built program in a real window: its size and place, the credits rising mid-scroll with
# their shadow, the end message, and "OK" ending it with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
printf '3\r\nAda Marsh\r\nBen Okafor\r\nChloe Lindqvist\r\n' | install_program
start_program
started=$SECONDS
window=$(find_window 10)

read -r x y width height < <(window_geometry "$window")
[ "$width" = 452 ] && [ "$height" = 276 ] || fail "window is ${width}x$height, not 452x276"
[ "$x" = $(((1024 - 452) / 2)) ] && [ "$y" = $(((768 - 276) / 2)) ] || fail "window at $x,$y is not centred"

# Mid-scroll: the three names are on their way up. A yellow face pixel has the black shadow
# diagonally up-left of it wherever the pixel there is not face too.
sleep 2
screenshot "$window" "$WORK/mid.png"
pixels "$WORK/mid.png" | awk '
  { key = $1 "," $2; yellow[key] = ($3 > 200 && $4 > 200 && $5 < 80); black[key] = ($3 < 30 && $4 < 30 && $5 < 30) }
  END {
    for (k in yellow) if (yellow[k]) {
      split(k, p, ","); up = (p[1] - 1) "," (p[2] - 1)
      faces++; if (black[up]) shadowed++
    }
    printf "yellow pixels %d, with black up-left %d\n", faces, shadowed
    exit !(faces > 100 && shadowed > 20)
  }' || fail "no shadowed yellow text mid-scroll"

# The end message: light text on the window's middle row, once the canvas has gone. With a
# canvas of 3h + 200 rows that is (270 + H + 1) ticks of 10 ms, about 5.3 s after showing.
deadline=$((SECONDS + 20))
until [ $SECONDS -ge $deadline ]; do
  screenshot "$window" "$WORK/end.png"
  light=$(pixels "$WORK/end.png" | awk '$2 >= 138 && $2 <= 150 && $3 > 200 && $4 > 200 && $5 > 200' | wc -l)
  [ "$light" -gt 50 ] && break
  sleep 0.2
done
[ "$light" -gt 50 ] || fail "no end message"
elapsed=$((SECONDS - started))
echo "end message after about $elapsed s"
[ $elapsed -ge 4 ] || fail "the end message came too early ($elapsed s)"

# "OK" sits at the client's bottom-left corner, inside a 3-pixel frame.
xdotool mousemove --window "$window" 12 266 click 1
wait_program
[ "$STATUS" = 0 ] || fail "OK ended the program with status $STATUS"
echo PASS
