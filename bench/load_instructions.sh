#!/usr/bin/env bash
# The instructions Form_Load runs a line, counted by callgrind: the same on every run, where
# this machine's timings move by up to a half between minutes, so it shows what a change to
# the loading path saved. Counts the main thread only (the thread that splits a long file
# ahead is left out) over one load of each of the benchmark's files.
#
# usage: bash bench/load_instructions.sh [BENCH_FILTER]   (default: both Form_Load benchmarks at 100,000 lines)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/bench.sh
bench_setup credits_bench
command -v valgrind >/dev/null || apt-get install -y -qq valgrind >/dev/null
filter=${1:-'BM_FormLoad(International)?/100000$'}
printf '%-36s %14s %10s\n' benchmark instructions "a line"
for name in $(build-bench/bench/credits_bench --benchmark_list_tests --benchmark_filter="$filter"); do
  out=$work/callgrind.out
  valgrind --tool=callgrind --toggle-collect='frmVesk::Form_Load()' --callgrind-out-file="$out" \
    build-bench/bench/credits_bench --benchmark_filter="^$name\$" --benchmark_min_time=0.000001 >/dev/null 2>&1
  lines=${name##*/}
  # A minimum time this short makes Google Benchmark run the load once.
  awk -v name="$name" -v lines="$lines" '/^summary:/ { print name, $2, $2 / lines }' "$out" |
    { read -r n total per; printf '%-36s %14s %10.0f\n' "$n" "$total" "$per"; }
done
