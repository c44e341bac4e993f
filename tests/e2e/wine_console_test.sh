# credits.com, the console companion: what the window program answers on the command line
# comes back through it, with its status, so that a prompt that waits only for console
# programs waits for the answer; cmd takes it for `credits` before credits.exe. --render
# writes what Windows' build writes.
# usage: wine_console_test.sh credits.exe xprobe credits.com
source "$(dirname "$0")/wine_lib.sh"
CONSOLE=${3:?usage: $0 credits.exe xprobe credits.com}
printf '1\nAda\n' | install_program
cp "$CONSOLE" "$APP_DIR/credits.com"
printf '2\nAda\n' >"$APP_DIR/short.txt"

answer() {  # answer ARGUMENTS...: runs credits.com, sets STATUS, OUT and ERR
  STATUS=0
  (cd "$APP_DIR" && wine ./credits.com "$@" </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
  OUT=$(tr -d '\r' <"$WORK/out")
  ERR=$(tr -d '\r' <"$WORK/err")
}
answer --version
[ "$STATUS" = 0 ] && [ "$OUT" = "credits 1.0" ] || fail "--version gave status $STATUS and '$OUT' '$ERR'"
answer --check short.txt
[ "$STATUS" = 1 ] || fail "--check of a file with a report gave status $STATUS: '$OUT' '$ERR'"
grep -q "short.txt:1: the count line says 2 lines, and 1 follow it" <<<"$OUT" || fail "--check said: '$OUT' '$ERR'"
answer --bogus
[ "$STATUS" = 2 ] && grep -q "unknown option" <<<"$ERR" || fail "an unknown option gave status $STATUS: '$ERR'"

# --render on Windows: a .y4m and a PNG sequence, whole; the encoded formats are refused,
# saying what this program writes.
answer --render out.y4m --size 446x270 --fps 25
[ "$STATUS" = 0 ] && grep -q "4 pixels a frame" <<<"$ERR" || fail "--render out.y4m gave status $STATUS: '$ERR'"
[ "$(head -n 1 "$APP_DIR/out.y4m" | tr -d '\r')" = "YUV4MPEG2 W446 H270 F25:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED" ] ||
  fail "the .y4m begins $(head -c 70 "$APP_DIR/out.y4m")"
answer --render "f%03d.png" --size 446x270 --fps 25 --transparent
[ "$STATUS" = 0 ] && [ -f "$APP_DIR/f001.png" ] || fail "--render f%03d.png gave status $STATUS: '$ERR'"
[ "$(od -An -tu1 -j25 -N1 "$APP_DIR/f001.png" | tr -d ' ')" = 6 ] || fail "the PNG is not RGBA"
ls "$APP_DIR" | grep -q partial && fail "a render left partial files: $(ls "$APP_DIR")"
answer --render out.mp4
[ "$STATUS" = 1 ] && grep -q "writes .y4m and PNG sequences" <<<"$ERR" || fail "--render out.mp4 gave $STATUS: '$ERR'"
[ ! -e "$APP_DIR/out.mp4" ] || fail "a refused render left out.mp4"

# Typed at cmd as `credits`: PATHEXT takes the companion before the window program, and
# cmd's status is the answer's.
status=0
(cd "$APP_DIR" && wine cmd /c credits --check short.txt </dev/null >"$WORK/cmd.out" 2>/dev/null) || status=$?
out=$(tr -d '\r' <"$WORK/cmd.out")
grep -q "short.txt:1: the count line says 2 lines" <<<"$out" || fail "cmd's credits --check printed: $out"
[ "$status" = 1 ] || fail "cmd's credits --check gave status $status"
echo PASS
