# Failures of the built program: a missing credits file shows the failure report and ends
# with status 1, and so does a run with no display at all, at once (a missing file said
# first then, since that is what the user must mend).
source "$(dirname "$0")/lib.sh"

# No display: status 1 and a clear message, without a window.
install_program </dev/null
rm -f "$WORK/app/about.txt"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$WORK/app/credits" 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] || fail "no display gave status $status"
grep -q "cannot open a window: no display" "$WORK/stderr" && fail "no display and a missing file gave: $(cat "$WORK/stderr")"
grep -q "$WORK/app/about.txt: cannot open the file for reading" "$WORK/stderr" ||
  fail "no display and a missing file did not name the file first: $(cat "$WORK/stderr")"
printf '1\nAda\n' >"$WORK/app/about.txt"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$WORK/app/credits" 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] || fail "no display gave status $status"
grep -q "cannot open a window: no display" "$WORK/stderr" || fail "no display gave: $(cat "$WORK/stderr")"
rm "$WORK/app/about.txt"

# A missing about.txt: the report names the file and shows in a message box until dismissed.
start_xvfb
start_program
find_box >/dev/null
grep -q "$WORK/app/about.txt: cannot open the file for reading: No such file or directory" "$WORK/stderr" ||
  fail "missing file gave: $(cat "$WORK/stderr")"
dismiss_box
wait_program
[ "$STATUS" = 1 ] || fail "missing file gave status $STATUS"

# SIGTERM or SIGINT while the box is up ends the program at once, with the failure's status,
# and the box with it (it runs in a child of the program's). (A script's background job
# starts with SIGINT ignored, which the program would leave so: env gives it back.)
box_gone() { [ -z "$(window_titled credits)" ]; }
for signal in TERM INT; do
  env --default-signal=INT "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
  find_box >/dev/null
  kill -"$signal" "$APP_PID"
  wait_program
  [ "$STATUS" = 1 ] || fail "SIG$signal during the failure box gave status $STATUS"
  limit=$(deadline 60000)
  until box_gone; do
    before "$limit" || fail "the failure box stayed on screen after SIG$signal ended the program"
    sleep 0.05
  done
done

# A standard error whose reader has gone: the report's write fails and is let go, and the
# box still shows. (perl makes the pipe, closes its reading end, and becomes the program.)
perl -e 'pipe(my $r, my $w) or die; close $r; open(STDERR, ">&", $w) or die; close $w; exec @ARGV or die' \
  "$WORK/app/credits" &
APP_PID=$!
find_box >/dev/null || fail "no failure box with standard error gone"
dismiss_box
wait_program
[ "$STATUS" = 1 ] || fail "standard error gone gave status $STATUS (SIGPIPE is 141)"

# The box's text is whole in any locale: a folder named in two scripts, under LANG=C, makes
# a box as wide as under a UTF-8 locale (SDL sizes it to its text; cut at the first letter
# the locale lacks, it is narrower).
box_width() {
  local box width
  start_program
  box=$(find_box)
  read -r _ _ width _ < <(window_geometry "$box")
  dismiss_box
  wait_program
  echo "$width"
}
mv "$WORK/app" "$WORK/Crédits 日本"
ln -s "$WORK/Crédits 日本" "$WORK/app"
rm -f "$WORK/app/about.txt"
utf8_width=$(LC_ALL=C.UTF-8 box_width)
c_width=$(unset LC_ALL LC_CTYPE; LANG=C box_width)
[ "$c_width" = "$utf8_width" ] || fail "under LANG=C the box is $c_width pixels wide, under C.UTF-8 $utf8_width"
grep -q "Crédits 日本/about.txt: cannot open" "$WORK/stderr" || fail "the report lost the folder's name: $(cat "$WORK/stderr")"
rm "$WORK/app"
mv "$WORK/Crédits 日本" "$WORK/app"

# An empty file: the same path, its own reason.
: >"$WORK/app/about.txt"
start_program
dismiss_box
wait_program
[ "$STATUS" = 1 ] || fail "empty file gave status $STATUS"
grep -q "about.txt: the credits file is empty" "$WORK/stderr" || fail "empty file gave: $(cat "$WORK/stderr")"

# A missing file whose path is long: the box fits the 1024-pixel screen, its middle shortened,
# and standard error has the path whole.
for length in 260 5000; do
  long=$WORK/$(head -c "$length" /dev/zero | tr '\0' d)
  "$WORK/app/credits" "$long/about.txt" 2>"$WORK/stderr" &
  APP_PID=$!
  box=$(find_box)
  read -r x y w h < <(window_geometry "$box")
  [ "$x" -ge 0 ] && [ $((x + w)) -le 1024 ] || fail "the box for a $length-character path is at $x, ${w} wide: off the screen"
  grep -qF "$long/about.txt: cannot open the file for reading" "$WORK/stderr" ||
    fail "standard error lost the whole path: $(head -c 300 "$WORK/stderr")"
  dismiss_box
  wait_program
  [ "$STATUS" = 1 ] || fail "a missing $length-character path gave status $STATUS"
done
echo PASS
