# Bad credits files against the built program. Each either scrolls, with its lines visible,
# or ends with status 1 and a report naming the file and the cause; none ends by a signal,
# takes more than 5 s to show its window or report, or holds more memory than it needs.
source "$(dirname "$0")/lib.sh"

start_xvfb
install_program </dev/null
file=$WORK/app/about.txt
default_max_kb=$((120 * 1024))  # the 10 MB line needs its bytes a few times over
canvas_limit_kb=$((262144 * 433 * 4 / 1024))  # the tallest canvas, 262,144 rows of 433 pixels

# make_case NAME: writes about.txt for case NAME.
make_case() {
  rm -rf "$file"
  case $1 in
    missing) ;;
    folder) mkdir "$file" ;;
    empty) : >"$file" ;;
    count-only) printf '5\r\n' >"$file" ;;
    garbage) perl -e 'srand(42); print map { chr(int(rand(256))) } 1..4096' >"$file" ;;
    nul-bytes) printf '2\nAda\0Marsh\n\0Ben\0\n' >"$file" ;;
    10MB-line) perl -e 'print "1\n", "W" x 10_000_000, "\n"' >"$file" ;;
    100000-lines) perl -e 'print "100000\n"; print "Line $_\n" for 1..100000' >"$file" ;;
    100000-lines-count-0) perl -e 'print "0\n"; print "Line $_\n" for 1..100000' >"$file" ;;
    invalid-utf8) printf '2\ncaf\xe9 cr\xe8me\n\xff\xfe\xfd\xc3\n' >"$file" ;;
    byte-order-mark) printf '\xef\xbb\xbf3\nAda\nBen\nCy\n' >"$file" ;;
    utf16) printf '\xff\xfe2\x00\r\x00\n\x00A\x00d\x00a\x00\r\x00\n\x00' >"$file" ;;
    count-1e9) printf '1e9\nAda\n' >"$file" ;;
    count-minus-1e9) printf -- '-1e9\nAda\n' >"$file" ;;
    count-1e400) printf '1e400\nAda\n' >"$file" ;;
    count-NaN) printf 'NaN\nAda\n' >"$file" ;;
  esac
}

# Yellow pixels in the window now.
yellow_pixels() {
  screenshot "$1" "$WORK/shot.png"
  pixels "$WORK/shot.png" | awk '$3 > 200 && $4 > 200 && $5 < 80' | wc -l
}

peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status" 2>/dev/null || echo 0; }

# check NAME scroll|fail [CAUSE]
check() {
  local name=$1 outcome=$2 cause=${3:-} started window kb yellow=0
  make_case "$name"
  started=$(date +%s%N)
  start_program
  window=$(find_window 5)
  local took=$((($(date +%s%N) - started) / 1000000))
  [ $took -le 5000 ] || fail "$name: took $took ms to show"
  kb=$(peak_kb)
  if [ -z "${CREDITS_SANITIZED:-}" ]; then
    [ "${kb:-0}" -le "$max_kb" ] || fail "$name: peak memory $kb kB, more than $max_kb kB"
  fi
  if [ "$outcome" = scroll ]; then
    sleep 0.3
    kill -0 "$APP_PID" 2>/dev/null || fail "$name: ended instead of scrolling: $(cat "$WORK/stderr")"
    [ ! -s "$WORK/stderr" ] || fail "$name: scrolled with a report: $(cat "$WORK/stderr")"
    if [ -n "$cause" ]; then  # lines to see: wait for their yellow to rise into view
      for _ in $(seq 1 20); do
        yellow=$(yellow_pixels "$window")
        [ "$yellow" -gt 20 ] && break
        sleep 0.2
      done
      [ "$yellow" -gt 20 ] || fail "$name: no credits line came into view"
    fi
    kill -TERM "$APP_PID"
    wait_program
    [ "$STATUS" = 0 ] || fail "$name: status $STATUS after SIGTERM"
    echo "$name: scrolls (started in $took ms, peak $((kb / 1024)) MB, yellow pixels $yellow)"
  else
    grep -qF "$file: " "$WORK/stderr" && grep -qF "$cause" "$WORK/stderr" ||
      fail "$name: expected the path and '$cause', got: $(cat "$WORK/stderr")"
    dismiss_box
    wait_program
    [ "$STATUS" = 1 ] || fail "$name: status $STATUS"
    echo "$name: fails in $took ms, peak $((kb / 1024)) MB: $(sed "s|$WORK/app/||" "$WORK/stderr")"
  fi
}

max_kb=$default_max_kb
check missing fail "cannot open the file for reading: No such file or directory"
check folder fail "cannot open the file for reading: it is a folder"
check empty fail "the credits file is empty"
check count-only scroll
check garbage scroll lines
check nul-bytes scroll lines
check 10MB-line scroll lines
check 100000-lines fail "the count line gives 100000 credits lines, so the canvas would be 1900200 pixels high, more than the 262144 it can take"
# Lines beyond the count grow the canvas until they pass its limit: that much memory, no more.
max_kb=$((canvas_limit_kb + default_max_kb)) check 100000-lines-count-0 fail "the credits lines need a canvas"
check invalid-utf8 scroll lines
check byte-order-mark scroll lines
check utf16 scroll lines
check count-1e9 fail "pixels high, more than the 262144 it can take"
check count-minus-1e9 fail "pixels high, and a height cannot be below zero"
check count-1e400 fail "of no finite height"
check count-NaN scroll lines
echo PASS
