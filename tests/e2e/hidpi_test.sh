# A desktop at 200 % (Xft.dpi 192, as GNOME and KDE set it, on a 3840 x 2160 screen): the
# window follows the resolution, 892 x 540 of client area inside a 6-pixel frame, centred, with
# text twice the size; "OK" is where the layout puts it at that resolution.
source "$(dirname "$0")/lib.sh"

start_xvfb 3840x2160x24
echo "Xft.dpi: 192" | xrdb -nocpp -merge
printf '1\nAda Marsh\n' | install_program
start_program
window=$(find_window)
read -r x y width height < <(window_geometry "$window")
[ "$width" = 904 ] && [ "$height" = 552 ] || fail "window is ${width}x$height at 192 dpi, not 904x552"
[ "$x" = $(((3840 - 904) / 2)) ] && [ "$y" = $(((2160 - 552) / 2)) ] || fail "window at $x,$y is not centred"

# The yellow face of "Ada Marsh" stands about twice as tall as at 96 dpi, where its capitals
# are 12 rows high with the pinned face.
face_rows() { pixels "$window" | awk '$3 > 200 && $4 > 200 && $5 < 80 {rows[$2] = 1} END {print length(rows)}'; }
limit=$(deadline 60000)
until [ "$(face_rows)" -gt 18 ]; do
  before "$limit" || fail "no 192-dpi text came into view"
  sleep 0.1
done

# The button: 0, 512, 66 x 42 pixels of client area at 192 dpi.
xdotool mousemove --window "$window" $((6 + 20)) $((6 + 525)) click 1
wait_program
[ "$STATUS" = 0 ] || fail "OK at 192 dpi gave status $STATUS"

# The resolution changed while the credits scroll: by the Xft.dpi resource (xrdb), then by
# an XSETTINGS daemon's Xft/DPI (xsettingsd, told by SIGHUP). Each time the window takes the
# new size and goes on scrolling, and "OK" is where the new layout puts it.
{ echo 60; for i in $(seq 1 60); do echo "Name number $i"; done; } >"$WORK/app/about.txt"
size_is() { [ "$(window_geometry "$window" | cut -d' ' -f3-4)" = "$1" ]; }
wait_for_size() {
  local limit
  limit=$(deadline 60000)
  until size_is "$1"; do
    before "$limit" || fail "the window did not become $1 $2; it is $(window_geometry "$window")"
    running || fail "the program ended before $2: $(cat "$WORK/stderr")"
    sleep 0.05
  done
}
still_scrolls() { wait_for_change "$window" "$("$XPROBE" hash "$window")" "the credits still scroll $1"; }
echo "Xft.dpi: 96" | xrdb -nocpp -merge
start_program
window=$(find_window)
wait_for_size "452 276" "at 96 dpi"
still_scrolls "at 96 dpi"
echo "Xft.dpi: 192" | xrdb -nocpp -merge
wait_for_size "904 552" "after Xft.dpi became 192"
still_scrolls "after Xft.dpi became 192"

printf 'Xft/DPI 98304\n' >"$WORK/xsettingsd.conf"
xsettingsd -c "$WORK/xsettingsd.conf" >"$WORK/xsettingsd.log" 2>&1 &
settings_pid=$!
trap 'kill "$settings_pid" 2>/dev/null; cleanup' EXIT
wait_for_size "452 276" "when xsettingsd said 96 dpi"
printf 'Xft/DPI 196608\n' >"$WORK/xsettingsd.conf"
kill -HUP "$settings_pid"
wait_for_size "904 552" "when xsettingsd said 192 dpi"
still_scrolls "after xsettingsd said 192 dpi"
read -r x y width height < <(window_geometry "$window")
xdotool mousemove --window "$window" $((6 + 20)) $((6 + 525)) click 1
wait_program
[ "$STATUS" = 0 ] || fail "OK after the change gave status $STATUS"
echo PASS
