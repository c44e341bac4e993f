# The built program on a file named on its command line: `credits FILE` shows FILE, from
# outside the program's folder, in place of the about.txt beside it (here there is none), and
# a bad FILE is the failure report naming it, and the window follows FILE as it is saved;
# `credits --check FILE` needs no display.
source "$(dirname "$0")/lib.sh"

install_program </dev/null
rm "$WORK/app/about.txt"
mkdir -p "$WORK/elsewhere"
printf '3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n' >"$WORK/elsewhere/names.txt"

# --check with no display at all: the reports' status, and the summary on standard output.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$WORK/app/credits" --check "$WORK/elsewhere/names.txt" >"$WORK/check" 2>&1 || status=$?
[ "$status" = 0 ] || fail "--check of a good file gave status $status: $(cat "$WORK/check")"
grep -q "names.txt: 3 lines, a canvas .* pixels high" "$WORK/check" || fail "--check printed: $(cat "$WORK/check")"
status=0
env -u DISPLAY "$WORK/app/credits" --check >"$WORK/check" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q "about.txt: cannot open the file for reading" "$WORK/check" ||
  fail "--check with no about.txt gave status $status: $(cat "$WORK/check")"

start_xvfb
"$WORK/app/credits" "$WORK/elsewhere/names.txt" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
wait_shadowed_text "$window"
# The preview follows its file as an editor saves it: a save that cannot be shown (an empty
# file, or a count no canvas takes) keeps the credits and says why in a line at the window's
# top, in white; an editor's save (another file renamed over it) that can clears it.
reason_pixels() { pixels "$1" | awk '$1 >= 8 && $1 < 440 && $2 >= 3 && $2 < 17 && $3 > 200 && $4 > 200 && $5 > 200' | wc -l; }
printf '1e12\nAda Marsh\n' >"$WORK/elsewhere/names.txt"
wait_until "a save the window cannot take was said at its top" eval '[ "$(reason_pixels "$window")" -gt 40 ]'
running || fail "a bad save ended the preview: $(cat "$WORK/stderr")"
printf '3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n' >"$WORK/elsewhere/names.new"
mv "$WORK/elsewhere/names.new" "$WORK/elsewhere/names.txt"
wait_until "a good save renamed over the file cleared the reason" eval '[ "$(reason_pixels "$window")" = 0 ]'
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "the preview ended with $STATUS: $(cat "$WORK/stderr")"

# A relative FILE is taken from where the program was started.
(cd "$WORK/elsewhere" && exec "$WORK/app/credits" names.txt 2>"$WORK/stderr") &
APP_PID=$!
find_window >/dev/null
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "the preview of a relative FILE ended with $STATUS: $(cat "$WORK/stderr")"

: >"$WORK/elsewhere/empty.txt"
"$WORK/app/credits" "$WORK/elsewhere/empty.txt" 2>"$WORK/stderr" &
APP_PID=$!
dismiss_box
wait_program
[ "$STATUS" = 1 ] && grep -q "elsewhere/empty.txt: the credits file is empty" "$WORK/stderr" ||
  fail "an empty FILE gave status $STATUS: $(cat "$WORK/stderr")"
echo PASS
