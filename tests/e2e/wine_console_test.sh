# credits.com, the console companion: what the window program answers on the command line
# comes back through it, with its status, so that a prompt that waits only for console
# programs waits for the answer; cmd takes it for `credits` before credits.exe.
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

# Typed at cmd as `credits`: PATHEXT takes the companion before the window program, and
# cmd's status is the answer's.
status=0
(cd "$APP_DIR" && wine cmd /c credits --check short.txt </dev/null >"$WORK/cmd.out" 2>/dev/null) || status=$?
out=$(tr -d '\r' <"$WORK/cmd.out")
grep -q "short.txt:1: the count line says 2 lines" <<<"$out" || fail "cmd's credits --check printed: $out"
[ "$status" = 1 ] || fail "cmd's credits --check gave status $status"
echo PASS
