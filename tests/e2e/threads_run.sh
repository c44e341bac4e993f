# A whole run with every thread the program has at work: the quit signals' thread, the one
# that opens the font libraries and loads the form beside SDL's start, the one that splits a
# long file ahead of the reader, and the one that gives its pages ahead. It scrolls a long
# file of names in many scripts, then a SIGTERM ends it with status 0 and nothing on standard
# error (under ThreadSanitizer, a report is there and the status is not 0).
# usage: threads_run.sh credits xprobe international.txt
source "$(dirname "$0")/lib.sh"
names=${3:?usage: $0 credits xprobe international.txt}

start_xvfb
# 20,000 names: long enough to be split ahead and to have pages given ahead.
tail -n +2 "$names" | awk -v n=20000 '{ a[NR] = $0 } END { print n; for (i = 0; i < n; i++) print a[i % NR + 1] }' |
  install_program
start_program
window=$(find_window)
wait_shadowed_text "$window"
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "SIGTERM mid-scroll gave status $STATUS: $(head -c 4000 "$WORK/stderr")"
# (LeakSanitizer's summary of the suppressions it used is not a report.)
reports=$(grep -v -E '^-+$|^Suppressions used:|^ +count +bytes +template|^ +[0-9]+ +[0-9]+ +[^ ]+$|^$' "$WORK/stderr" || true)
[ -z "$reports" ] || fail "the run wrote: $(head -c 4000 "$WORK/stderr")"
echo PASS
