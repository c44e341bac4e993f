#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for SECONDS (default
# 30) from the checked-in seed corpus; new inputs go to a scratch copy, not the corpus.
# Fails when a fuzzer crashes, a sanitizer reports, a leak is found or an input times out:
# libFuzzer exits non-zero for each, and its log is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCREDITS_SANITIZE=ON -DCREDITS_FUZZ=ON \
  -DCREDITS_TESTS=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_count_line fuzz_load
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=0
for target in count_line load; do
  work=$(mktemp -d)
  cp fuzz/corpus/$target/* "$work/"
  echo "== fuzz_$target for $seconds s"
  status=0
  build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/ "$work" >"$work.log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|Done' "$work.log" || true
  if [ "$status" != 0 ] || grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY: ' "$work.log"; then
    tail -n 60 "$work.log" >&2
    echo "fuzz_$target failed (status $status); the input that did it is under build-fuzz/" >&2
    failed=1
  fi
  rm -rf "$work" "$work.log"
done
exit $failed
