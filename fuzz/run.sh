#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for SECONDS (default
# 30) from the checked-in seed corpus; new inputs go to a scratch copy, not the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCREDITS_SANITIZE=ON -DCREDITS_FUZZ=ON \
  -DCREDITS_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_count_line fuzz_load >/dev/null
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
for target in count_line load; do
  work=$(mktemp -d)
  cp fuzz/corpus/$target/* "$work/"
  echo "== fuzz_$target for $seconds s"
  build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/ "$work" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|crash|Done' || true
  status=${PIPESTATUS[0]}
  rm -rf "$work"
  [ "$status" = 0 ] || { echo "fuzz_$target failed" >&2; exit 1; }
done
