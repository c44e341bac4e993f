# The Windows program at 192 dpi under Wine (its LogPixels): the window and its frame twice
# the size, 892 x 540 of client inside a 6-pixel frame, and text rasterised at that size.
source "$(dirname "$0")/wine_lib.sh"

set_dpi() { wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1; }
set_dpi 192
trap 'set_dpi 96; cleanup' EXIT

printf '2\r\nAda Marsh\r\nBen Okafor\r\n' | install_program
start_program
window=$(find_window)
read -r x y width height < <(window_geometry "$window")
[ "$width" = 904 ] && [ "$height" = 552 ] || fail "window at 192 dpi is ${width}x$height, not 904x552"

# The names rise through the window in text twice the height: yellow rows span more than
# 24 pixels (at 96 dpi a line of 8.25 points is under 14).
tall_text() {
  pixels "$window" | awk '$3 > 200 && $4 > 200 && $5 < 80 {rows[$2] = 1} END {
    top = 100000; bottom = -1
    for (r in rows) { if (r + 0 < top) top = r + 0; if (r + 0 > bottom) bottom = r + 0 }
    exit !(bottom - top > 24 && bottom - top < 200) }'
}
limit=$(deadline 60000)
until tall_text; do
  before "$limit" || fail "no text of 192 dpi rose through the window"
  sleep 0.1
done
type_once "$window" Escape
wait_program
[ "$STATUS" = 0 ] || fail "Escape gave status $STATUS"
echo PASS
