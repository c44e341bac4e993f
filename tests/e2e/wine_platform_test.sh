# The Windows program by Windows' own rules, under Wine: no DLL is taken from the program's
# folder, a folder path past 260 characters works, a device or a pipe named about.txt is
# refused at once, and the program names itself by its wide file name.
# usage: wine_platform_test.sh credits.exe xprobe planted.dll
source "$(dirname "$0")/wine_lib.sh"
PLANTED=${3:?usage: $0 credits.exe xprobe planted.dll}

# Every DLL a run loads, as +loaddll names them.
printf '3\r\nAda Marsh\r\nBen Okafor\r\nChloe Lindqvist\r\n' | install_program
WINEDEBUG=+loaddll wine "$APP_DIR/credits.exe" 2>"$WORK/loads" &
APP_PID=$!
find_window >/dev/null
kill -TERM "$APP_PID"
wait_program
# (winmm only once the ticks run: named here.)
mapfile -t dlls < <( (sed -n 's/.*Loaded L"[^"]*\\\([^"\\]*\.dll\)".*/\1/p' "$WORK/loads"; echo winmm.dll) |
  tr 'A-Z' 'a-z' | sort -u)
[ "${#dlls[@]}" -gt 5 ] || fail "found only ${#dlls[@]} DLLs loaded: $(head -c 2000 "$WORK/loads")"
echo "the program loads ${#dlls[@]} DLLs"

# A marker DLL beside the program under each of those names that is not one of Windows' known
# DLLs (which, with what they import, Windows maps from its own folder whatever lies beside a
# program; Wine, told to look natively first, would take even those from the folder), each
# to be looked for natively first, as Windows looks for any other DLL: none is loaded, and
# the window shows.
# version and zlib1 Wine loads for its own start, before any of the program's code runs.
known=(advapi32 combase comdlg32 gdi32 gdi32full gdiplus imagehlp imm32 kernel32 kernelbase msctf msvcrt normaliz
       nsi ntdll ole32 oleaut32 psapi rpcrt4 sechost setupapi shell32 shlwapi ucrtbase user32 win32u wldap32 ws2_32
       version zlib1)
known=" ${known[*]} "
overrides=()
planted_names=()
for dll in "${dlls[@]}"; do
  case "$known" in *" ${dll%.dll} "*) continue ;; esac
  cp "$PLANTED" "$APP_DIR/$dll"
  planted_names+=("$dll")
  overrides+=("${dll%.dll}=n,b")
done
echo "planted: ${planted_names[*]}"
WINEDLLOVERRIDES="$(IFS=';'; echo "${overrides[*]}");mscoree,mshtml=;winedbg.exe=d" WINEDEBUG=+loaddll \
  wine "$APP_DIR/credits.exe" 2>"$WORK/loads" &
APP_PID=$!
window=$(find_window) || fail "no window with DLLs planted: $(grep -v '^[0-9a-f]*:trace' "$WORK/loads" | tail -20; grep -i loaded "$WORK/loads" | tail -5)"
wait_shadowed_text "$window"
kill -TERM "$APP_PID"
wait_program
planted=$(find "$APP_DIR" -name '*.loaded' -printf '%f ')
[ -z "$planted" ] || fail "DLLs planted beside the program were loaded: $planted"
from_folder=$(grep -i 'Loaded L"[A-Z]:.*Cr.*dits' "$WORK/loads" | grep -iv 'credits.exe' || true)
[ -z "$from_folder" ] || fail "loaded from the program's folder: $from_folder"
for dll in "${planted_names[@]}"; do rm -f "$APP_DIR/$dll"; done
echo "no DLL planted beside the program was loaded"

# A folder of over 300 characters. (Wine sets no 260-character limit: this shows that the
# long form of the path works, not that Windows would refuse the short one.)
long=$WORK/$(printf 'a-folder-of-credits-%02d/' $(seq 1 15))
mkdir -p "$long"
cp "$APP_DIR/credits.exe" "$APP_DIR/about.txt" "$long"
[ ${#long} -gt 300 ] || fail "the long folder is only ${#long} characters"
wine "$long/credits.exe" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
wait_shadowed_text "$window"
kill -TERM "$APP_PID"
wait_program
echo "runs from a folder of ${#long} characters"

# --check and a preview, on a file whose path is neither ASCII nor of the ANSI code page.
cp "$APP_DIR/about.txt" "$APP_DIR/名前.txt"
wide=$(winepath -w "$APP_DIR/名前.txt" 2>/dev/null)
status=0
wine "$APP_DIR/credits.exe" --check "$wide" >"$WORK/check" 2>&1 || status=$?
[ "$status" = 0 ] && grep -q "名前.txt: 3 lines, a canvas" "$WORK/check" || fail "--check on a wide path gave $status: $(cat "$WORK/check")"
wine "$APP_DIR/credits.exe" "$wide" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
wait_shadowed_text "$window"
kill -TERM "$APP_PID"
wait_program
rm "$APP_DIR/名前.txt"
echo "--check and a preview of $wide"

# A device, a link to one, and a pipe named about.txt: each is refused at once, with a report
# that says what it is; none is read.
check_refused() {
  local what=$1
  start_program
  find_box >/dev/null
  grep -q "about.txt: cannot read the file: it is $what" "$WORK/stderr" ||
    fail "about.txt as $what gave: $(cat "$WORK/stderr")"
  dismiss_box
  wait_program
  [ "$STATUS" = 1 ] || fail "about.txt as $what gave status $STATUS"
}
rm "$APP_DIR/about.txt"
ln -s /dev/zero "$APP_DIR/about.txt"
check_refused "a character device"
rm "$APP_DIR/about.txt"
mkfifo "$APP_DIR/about.txt"
check_refused "a pipe"
rm "$APP_DIR/about.txt"

# The command line's conventions, printed where the program was started from.
[ "$(wine "$APP_DIR/credits.exe" --version 2>/dev/null | tr -d '\r')" = "credits 1.0" ] || fail "--version printed: $(wine "$APP_DIR/credits.exe" --version 2>&1)"
# Read whole before it is looked at: grep -q ends at the first match, and a program still
# writing then would fail on the closed pipe, which the pipeline's status would take.
usage=$(wine "$APP_DIR/credits.exe" --help 2>/dev/null) || fail "--help failed"
grep -q -- "--version" <<<"$usage" || fail "--help printed no usage"
status=0
wine "$APP_DIR/credits.exe" --no-such-option >/dev/null 2>"$WORK/usage" || status=$?
[ "$status" = 2 ] && grep -q "Try 'credits --help'." "$WORK/usage" || fail "an unknown option gave status $status: $(cat "$WORK/usage")"

# The program's name in its reports is its file's, wide: not "Cr?dits ??.exe".
mv "$APP_DIR/credits.exe" "$APP_DIR/Crédits 日本.exe"
wine "$APP_DIR/Crédits 日本.exe" 2>"$WORK/stderr" &
APP_PID=$!
poll_for "its failure box showed" 0.05 window_titled "Crédits 日本.exe" >/dev/null || fail "no box titled with the wide name"
grep -q "^Crédits 日本.exe: " "$WORK/stderr" || fail "the report names the program as: $(cat "$WORK/stderr")"
kill -TERM "$APP_PID"
wait_program
echo PASS
