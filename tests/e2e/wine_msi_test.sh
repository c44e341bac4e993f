# The Windows installer under Wine: it puts the program in Program Files\Credits with its
# credits file and a Start-menu shortcut; the installed program runs; uninstalling removes
# all of it. Uses the MSI that scripts/windows packed (CREDITS_MSI).
source "$(dirname "$0")/wine_lib.sh"
[ -f "${CREDITS_MSI:-}" ] || fail "no installer to test (CREDITS_MSI)"

folder="$WINEPREFIX/drive_c/Program Files/Credits"
wine msiexec /i "$(winepath -w "$CREDITS_MSI" 2>/dev/null)" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /i failed"
for file in credits.exe about.txt LICENSE.txt README.txt; do
  [ -f "$folder/$file" ] || fail "the installer left out $file"
done
shortcut=$(find "$WINEPREFIX/drive_c" -iname 'Credits.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut"

wine "$folder/credits.exe" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
limit=$(deadline 60000)
while running && before "$limit"; do
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key Escape 2>/dev/null || true
  sleep 0.2
done
wait_program
[ "$STATUS" = 0 ] || fail "the installed program gave status $STATUS: $(cat "$WORK/stderr")"

wine msiexec /x "$(winepath -w "$CREDITS_MSI" 2>/dev/null)" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /x failed"
[ ! -e "$folder" ] || fail "uninstalling left $(ls "$folder")"
[ -z "$(find "$WINEPREFIX/drive_c" -iname 'Credits.lnk')" ] || fail "uninstalling left the shortcut"
echo PASS
