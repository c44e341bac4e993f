#!/usr/bin/env bash
# Careless and hostile credits files against a Release build of the program, in a real window
# under an Xvfb of its own. Prints, for each: the time from start to the window and the
# program's peak memory (VmHWM); for the files whose lines are long, how late the frames come
# while they scroll (the largest frame interval, 10 ms nominal); and how soon a SIGTERM sent
# while a long file still loads ends the program.
#
# usage: bash bench/hostile_files.sh [MB], MB the size of the two large files (default 200);
# CREDITS_HOSTILE_FILES="NAME..." measures only the files named (see make_file).
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200}
scripts/install-packages bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCREDITS_BENCH=ON -DCREDITS_TESTS=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target credits xprobe credits_measure >/dev/null
source tests/e2e/lib.sh build-bench/credits build-bench/tests/xprobe
TIME_SCALE=20  # millions of lines take minutes to measure
start_xvfb
install_program </dev/null
file=$WORK/app/about.txt
bytes=$((megabytes * 1000000))

make_file() {
  case $1 in
    short-lines) perl -e 'my ($n, $b) = (0, 0); print "0\n";
                          while ($b < $ARGV[0]) { my $l = "Credits line number " . ++$n . "\n"; $b += length $l; print $l }' \
                   "$bytes" ;;
    single-line) perl -e 'print "1\n", "Ada Marsh, " x int($ARGV[0] / 11), "\n"' "$bytes" ;;
    zero-width) perl -e 'binmode STDOUT, ":utf8"; print "1\n", "\x{200B}" x 10_000_000, "WORD\n"' ;;
    arabic) perl -e 'binmode STDOUT, ":utf8"; print "1\n", "\x{645}\x{62D}\x{645}\x{62F} " x 200_000, "\n"' ;;  # 1 million characters
    distinct-2000) perl -e 'print "2000\n"; print "Line $_\n" for 1 .. 2000' ;;
    separators-2000) perl -e 'print "2000\n", "-----\n" x 2000' ;;
    alternating-10000) perl -e 'print "10000\n", "Thanks\n\n" x 5000' ;;
    identical-1000000) perl -e 'print "1000000\n", "Special Thanks\n" x 1_000_000' ;;
  esac >"$file"
}

printf '%-12s %10s %14s %12s\n' file "size MB" "window at ms" "peak MB"
for name in ${CREDITS_HOSTILE_FILES:-short-lines single-line zero-width arabic distinct-2000 separators-2000 alternating-10000 identical-1000000}; do
  make_file "$name"
  size=$(($(stat -c %s "$file") / 1000000))
  started=$(now_ms)
  start_program
  find_window >/dev/null
  took=$(($(now_ms) - started))
  printf '%-12s %10d %14d %12s\n' "$name" "$size" "$took" "$(($(peak_kb) / 1024))"
  kill -TERM "$APP_PID"
  wait_program
done

echo "== frames while long lines scroll (10 s each)"
for name in zero-width arabic; do
  make_file "$name"
  echo "-- $name"
  build-bench/bench/credits_measure "$WORK/app" 10 | grep -E "frame interval|first frame"
done

echo "== SIGTERM while $megabytes MB of short lines load"
make_file short-lines
for run in 1 2 3 4 5; do
  start_program
  until signals_taken; do sleep 0.01; done
  sleep 0.$((run * 2))  # into the load
  sent=$(date +%s%N)
  kill -TERM "$APP_PID"
  while running; do sleep 0.001; done
  echo "run $run: ended $((($(date +%s%N) - sent) / 1000000)) ms after the signal"
  wait_program
done
