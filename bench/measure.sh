#!/usr/bin/env bash
# Builds the benchmarks and prints every figure: Google Benchmark (tick against memcpy,
# start-up, presenting a frame, long lines), then whole runs of the credits window in a real
# window under an Xvfb of its own, for the sample and for 1,000, 10,000 and 100,000 lines.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/bench.sh
bench_setup credits_bench credits_measure
start_xvfb

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "== benchmarks"
build-bench/bench/credits_bench --benchmark_color=false "$@"

run() {
  local name=$1 lines=$2 limit=${3:-}
  mkdir -p "$work/$name"
  if [ "$lines" = sample ]; then
    cp assets/about.txt "$work/$name/about.txt"
  else
    { echo "$lines"; for ((i = 1; i <= lines; i++)); do echo "Credits line number $i"; done; } >"$work/$name/about.txt"
  fi
  echo "== whole run: $name"
  build-bench/bench/credits_measure "$work/$name" $limit
}
run sample sample
run "1,000 lines, first 20 s" 1000 20
run "10,000 lines, first 20 s" 10000 20
run "100,000 lines, first 20 s" 100000 20
