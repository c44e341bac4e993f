# The Windows installer under Wine: it puts the program in Program Files\Credits with its
# credits file and a Start-menu shortcut; the installed program runs; an upgrade and a repair
# keep the credits file the user edited; uninstalling removes all of it. Uses the MSI that
# scripts/windows packed (CREDITS_MSI).
source "$(dirname "$0")/wine_lib.sh"
[ -f "${CREDITS_MSI:-}" ] || fail "no installer to test (CREDITS_MSI)"

folder="$WINEPREFIX/drive_c/Program Files/Credits"
# A run that fails half way still leaves the prefix as it found it.
# The rebuilt installer below has a product code of its own, removed by that code.
rebuilt_code='{9B0C4E2A-6D1F-4A3B-8C5D-7E9F0A1B2C3D}'
trap 'for product in "$(winepath -w "$CREDITS_MSI" 2>/dev/null)" "$rebuilt_code"; do
        wine msiexec /x "$product" /qn </dev/null >/dev/null 2>&1 || true
      done; cleanup' EXIT
# Wine's msiexec has failed at once, now and then, right after other tests' programs ended
# (seen once in a whole run): tried again, three times at most, saying so.
installed=
for attempt in 1 2 3; do
  if wine msiexec /i "$(winepath -w "$CREDITS_MSI" 2>/dev/null)" /qn </dev/null >/dev/null 2>&1; then
    installed=1
    break
  fi
  echo "msiexec /i failed (attempt $attempt)"
  sleep 1
done
[ -n "$installed" ] || fail "msiexec /i failed"
for file in credits.exe credits.com about.txt LICENSE.txt README.txt; do
  [ -f "$folder/$file" ] || fail "the installer left out $file"
done
# The installed README says where the program is, not that it lies beside a zip.
grep -q "Program Files" "$folder/README.txt" && ! grep -q "this zip" "$folder/README.txt" ||
  fail "the installed README is the zip's: $(head -c 400 "$folder/README.txt")"
shortcut=$(find "$WINEPREFIX/drive_c" -iname 'Credits.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut"

wine "$folder/credits.exe" 2>"$WORK/stderr" &
APP_PID=$!
# Looked for here, not in a subshell, so that an early end can say its status.
limit=$(deadline 60000)
window=
while [ -z "$window" ] && before "$limit"; do
  window=$(window_of_program || true)
  if [ -z "$window" ] && ! running; then
    STATUS=0
    wait "$APP_PID" || STATUS=$?
    fail "the installed program ended with status $STATUS before its window showed: $(cat "$WORK/stderr")"
  fi
  sleep 0.05
done
[ -n "$window" ] || fail "the installed program showed no window"
type_once "$window" Escape
wait_program
[ "$STATUS" = 0 ] || fail "the installed program gave status $STATUS: $(cat "$WORK/stderr")"

# The programs list offers no change (there is nothing to choose), and its help link is the
# README installed beside the program.
uninstall_key=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r')
grep -q 'NoModify.*REG_DWORD.*0x1' <<<"$uninstall_key" || fail "the programs list may change the install: $uninstall_key"
grep -qi 'HelpLink.*REG_SZ.*Program Files\\Credits\\README.txt' <<<"$uninstall_key" ||
  fail "the programs list's help link is not the installed README: $(grep -i helplink <<<"$uninstall_key")"

# The credits file as installed is the sample; the user then edits it, as the README says to.
cmp -s <(tr -d '\r' <"$folder/about.txt") <(tr -d '\r' <"$(dirname "$0")/../../assets/about.txt") ||
  fail "the installed about.txt is not the sample"
printf '2\r\nOur own credits\r\nedited after the install\r\n' >"$folder/about.txt"
edited=$(cat "$folder/about.txt")

# An installer rebuilt at the same version with a product code and a package code of its own
# (as every build had before the codes were the version's) replaces the one installed: one "Credits" in the list of programs,
# and removing it removes everything.
rebuilt=$WORK/rebuilt.msi
cp "$CREDITS_MSI" "$rebuilt"
mkdir -p "$WORK/tables"
msiinfo export "$rebuilt" Property | sed "s/^ProductCode\t.*/ProductCode\t$rebuilt_code\r/" >"$WORK/tables/Property.idt"
(cd "$WORK/tables" && msibuild "$rebuilt" -i Property.idt)
msibuild "$rebuilt" -s "Installation Database" Credits "x64;1033" "{4A5B6C7D-8E9F-4A0B-9C1D-2E3F4A5B6C7D}"
wine msiexec /i "$(winepath -w "$rebuilt" 2>/dev/null)" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /i of the rebuilt installer failed"
entries=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
  grep -c 'DisplayName.*REG_SZ.*Credits$' || true)
[ "$entries" = 1 ] || fail "after a same-version reinstall the programs list has $entries entries named Credits"
[ "$(cat "$folder/about.txt")" = "$edited" ] || fail "the upgrade wrote over the edited about.txt"
# A repair (every feature reinstalled in the default mode, omus: a file missing or older, or
# unversioned and changed) puts back what is missing, not the user's edits. (Wine's msiexec
# /f reinstalls nothing; the properties are what it runs on.)
rm "$folder/credits.com"
wine msiexec /i "$(winepath -w "$rebuilt" 2>/dev/null)" REINSTALL=ALL REINSTALLMODE=omus /qn </dev/null >/dev/null 2>&1 ||
  fail "the repair failed"
[ -f "$folder/credits.com" ] || fail "the repair did not put back credits.com"
[ "$(cat "$folder/about.txt")" = "$edited" ] || fail "the repair wrote over the edited about.txt"
wine msiexec /x "$(winepath -w "$rebuilt" 2>/dev/null)" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /x failed"
[ ! -e "$folder" ] || fail "uninstalling left $(ls "$folder")"
[ -z "$(find "$WINEPREFIX/drive_c" -iname 'Credits.lnk')" ] || fail "uninstalling left the shortcut"
echo PASS
