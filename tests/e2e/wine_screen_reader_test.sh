# The Windows program read through UI Automation under Wine, as a screen reader's client
# reads it: with the system's screen-reader flag on, the window's root is named "Credits",
# its list holds every line of the international credits in order, lines that do not show are
# off screen, and once the credits have gone the end message is a polite live region.
source "$(dirname "$0")/wine_lib.sh"
reader=${3:?usage: $0 credits.exe xprobe uia_reader.exe}
trap 'wine "$reader" screen-reader 0 >/dev/null 2>&1 || true; cleanup' EXIT
# Wine's helpers that a first run starts keep its standard streams: none to hold here.
wine "$reader" screen-reader 1 </dev/null >/dev/null 2>&1 || fail "could not turn the screen-reader flag on"

FIXTURE=$(dirname "$0")/../fixtures/international.txt
# The Windows program reads UTF-8 with its signature.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$FIXTURE"; } | install_program
expected=$(tail -n +2 "$FIXTURE" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$')

# A read that gets no answer (status 3) is asked again by the polls below.
tree() { wine "$reader" read 2>>"$WORK/reader.log" </dev/null | tr -d '\r'; }
read_tree() { local t; t=$(tree) && grep -q '^item ' <<<"$t" && echo "$t"; }
# Read once the credits move: the window's provider is in place by then. Under Wine on a
# loaded machine a program's cross-process UI Automation has been seen to stop answering for
# good; such a program is ended and started again, three times at most, and says so.
first=
for attempt in 1 2 3; do
  start_program
  window=$(find_window)
  look=$("$XPROBE" hash "$window")
  limit=$(deadline 60000)
  until [ "$("$XPROBE" hash "$window")" != "$look" ]; do
    before "$limit" || fail "the credits never moved"
    sleep 0.05
  done
  first=$(poll_for "its tree could be read" 0.2 read_tree) && break
  echo "attempt $attempt: no tree read ($(tail -n 1 "$WORK/reader.log" 2>/dev/null)); starting the program again"
  kill -TERM "$APP_PID" 2>/dev/null || true
  wait_program
done
[ -n "$first" ] || fail "no UI Automation tree with lines: $(cat "$WORK/reader.log" 2>/dev/null)"
grep -qx 'root Credits' <<<"$first" || fail "the root is not named Credits: $(head -n 1 <<<"$first")"
grep -qx 'list Credits' <<<"$first" || fail "no list named Credits: $first"
names=$(sed -n 's/^item [01] //p' <<<"$first")
[ "$names" = "$expected" ] || fail "the lines read $(printf '%q' "$names"), not $(printf '%q' "$expected")"
# Early on, the last line is still below the window; later it shows, and once the credits
# have gone, no line shows and the end message is there.
grep -qx "item 1 $(tail -n 1 <<<"$expected")" <<<"$first" || fail "the last line shows at the start: $first"
echo "read $(wc -l <<<"$expected") lines"
last_shows() { tree | grep -x "item 0 $(tail -n 1 <<<"$expected")"; }
# (A first read that came only after the end, on a slow machine, has no rise left to see.)
grep -q '^text ' <<<"$first" || poll_for "the last line showed" 0.2 last_shows >/dev/null ||
  fail "the last line never showed: $(cat "$WORK/reader.log" 2>/dev/null)"
end_message() { local t; t=$(tree) && grep -qx 'text 1 Finished With Scrolling' <<<"$t" && echo "$t"; }
end=$(poll_for "the end message" 0.5 end_message) ||
  fail "no polite end message after the scroll: $(tree) $(cat "$WORK/reader.log" 2>/dev/null)"
if grep -q '^item 0 ' <<<"$end"; then fail "lines show after the end: $end"; fi
kill -TERM "$APP_PID" 2>/dev/null || true
wait_program
echo PASS
