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

# Names outside ASCII, as OUT: written under them, wide, and nothing left half-written.
answer --render "Crédits 日本語.y4m" --size 446x270 --fps 25
[ "$STATUS" = 0 ] && [ -f "$APP_DIR/Crédits 日本語.y4m" ] || fail "a UTF-8 .y4m name gave $STATUS: '$ERR' $(ls "$APP_DIR")"
answer --render "Crédits%03d.png" --size 446x270 --fps 25
[ "$STATUS" = 0 ] && [ -f "$APP_DIR/Crédits001.png" ] || fail "a UTF-8 PNG pattern gave $STATUS: '$ERR'"
ls "$APP_DIR" | grep -q partial && fail "a render named outside ASCII left partial files: $(ls "$APP_DIR" | grep partial | head -3)"

# No credits.exe beside it, its standard error a file: said there, with a status of its own.
mkdir -p "$WORK/alone"
cp "$CONSOLE" "$WORK/alone/credits.com"
status=0
(cd "$WORK/alone" && wine ./credits.com --version </dev/null >/dev/null 2>"$WORK/alone.err") || status=$?
[ "$status" = 127 ] && grep -q "cannot start credits.exe" "$WORK/alone.err" ||
  fail "credits.com alone gave status $status: '$(cat "$WORK/alone.err")'"

# Ended from outside mid-render (a closed terminal's kill, a task manager's), the companion
# takes credits.exe with it: it is in a job that ends with the companion.
(cd "$APP_DIR" && exec wine ./credits.com --render "job%04d.png" --size 3840x2160 --fps 100 </dev/null >/dev/null \
  2>"$WORK/stderr") &
APP_PID=$!
wait_until "the render's first frame" test -e "$APP_DIR/job0001.png.partial"
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=
window_program_gone() { ! pgrep -f 'credits\.exe --render job%04d' >/dev/null; }
limit=$(deadline 60000)
until window_program_gone; do
  before "$limit" || fail "credits.exe went on after its companion ended: $(ls "$APP_DIR" | grep -c job) frames"
  sleep 0.05
done
rm -f "$APP_DIR"/job*

# Typed at cmd as `credits`: PATHEXT takes the companion before the window program, and
# cmd's status is the answer's.
status=0
(cd "$APP_DIR" && wine cmd /c credits --check short.txt </dev/null >"$WORK/cmd.out" 2>/dev/null) || status=$?
out=$(tr -d '\r' <"$WORK/cmd.out")
grep -q "short.txt:1: the count line says 2 lines" <<<"$out" || fail "cmd's credits --check printed: $out"
[ "$status" = 1 ] || fail "cmd's credits --check gave status $status"
echo PASS
