# Bad credits files against the built program. Each either scrolls, with its lines visible,
# or ends with status 1 and a report naming the file and the cause; none ends by a signal or
# holds more memory than it needs: 120 MB, for the 10 MB line's bytes a few times over. (How
# fast each shows its window or report is a figure of bench/bad_files.sh.) The expected
# canvas heights are those of the face the test pins.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bad_files.sh"

start_xvfb
install_program </dev/null
file=$WORK/app/about.txt
default_max_kb=$((120 * 1024))  # the 10 MB line needs its bytes a few times over

yellow_pixels() { pixels "$1" | awk '$3 > 200 && $4 > 200 && $5 < 80' | wc -l; }

check_scrolls() {
  local name=$1 want=$2 window limit yellow=0
  window=$(find_window)
  if [ "$want" = lines ]; then  # wait for their yellow to rise into view
    limit=$(deadline 60000)
    until yellow=$(yellow_pixels "$window") && [ "$yellow" -gt 20 ]; do
      before "$limit" || fail "$name: no credits line came into view"
      running || fail "$name: ended instead of scrolling: $(cat "$WORK/stderr")"
      sleep 0.1
    done
  fi
  running || fail "$name: ended instead of scrolling: $(cat "$WORK/stderr")"
  [ ! -s "$WORK/stderr" ] || fail "$name: scrolled with a report: $(cat "$WORK/stderr")"
  check_memory "$name"
  kill -TERM "$APP_PID"
  wait_program
  [ "$STATUS" = 0 ] || fail "$name: status $STATUS after SIGTERM"
  echo "$name: scrolls (peak $(($(peak_kb_seen) / 1024)) MB, yellow pixels $yellow)"
}

check_fails() {
  local name=$1 cause=$2
  find_box >/dev/null
  grep -qF "$file: " "$WORK/stderr" && grep -qF "$cause" "$WORK/stderr" ||
    fail "$name: expected the path and '$cause', got: $(cat "$WORK/stderr")"
  check_memory "$name"
  dismiss_box
  wait_program
  [ "$STATUS" = 1 ] || fail "$name: status $STATUS"
  echo "$name: fails, peak $(($(peak_kb_seen) / 1024)) MB: $(sed "s|$WORK/app/||" "$WORK/stderr")"
}

# Sanitizers multiply memory: the bounds speak of the plain build only.
check_memory() {
  KB=$(peak_kb)
  [ -n "${CREDITS_SANITIZED:-}" ] && return 0
  [ "${KB:-0}" -le "$max_kb" ] || fail "$1: peak memory $KB kB, more than $max_kb kB"
}
peak_kb_seen() { echo "${KB:-0}"; }

for entry in "${BAD_FILES[@]}"; do
  IFS='|' read -r name outcome what <<<"$entry"
  max_kb=$default_max_kb
  make_case "$name"
  start_program
  if [ "$outcome" = scroll ]; then check_scrolls "$name" "$what"; else check_fails "$name" "$what"; fi
done
echo PASS
