#!/usr/bin/env bash
# `credits --check` of 10,000 and 100,000 lines (short Latin lines, and the names of
# tests/fixtures/international.txt in turn), Release build: its time and peak memory, beside
# what it is held to, the window's load of the same file with every line laid out once
# (BM_FormLoadAndLayOutEveryLine).
#
# usage: bash bench/check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/bench.sh
bench_setup credits credits_bench
names=tests/fixtures/international.txt
for lines in 10000 100000; do
  awk -v n=$lines 'BEGIN { print n; for (i = 1; i <= n; i++) print "Credits line number " i }' >"$work/latin-$lines.txt"
  tail -n +2 "$names" | awk -v n=$lines '{ a[NR] = $0 } END { print n; for (i = 0; i < n; i++) print a[i % NR + 1] }' \
    >"$work/international-$lines.txt"
done
echo "== credits --check"
printf '%-20s %10s %10s %8s\n' file seconds "peak MB" status
for file in latin-10000 international-10000 latin-100000 international-100000; do
  status=0
  /usr/bin/time -f '%e %M' -o "$work/time" build-bench/credits --check "$work/$file.txt" >/dev/null 2>&1 || status=$?
  read -r seconds kb <"$work/time"
  printf '%-20s %10s %10d %8s\n' "$file" "$seconds" $((kb / 1024)) "$status"
done
echo "== the window's load with every line laid out once"
build-bench/bench/credits_bench --benchmark_filter='FormLoadAndLayOutEveryLine' 2>/dev/null | grep BM_
