#!/usr/bin/env bash
# Time from start to window (a file that scrolls) or to failure report (one that fails) for
# each bad credits file of the end-to-end table, for a build's program (default: a Release
# build in build-bench). Prints one line a file.
#
# usage: bash bench/bad_files.sh [path/to/credits path/to/xprobe]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  scripts/install-packages bench
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCREDITS_BENCH=ON -DCREDITS_TESTS=ON
  cmake --build build-bench -j "$(nproc)" --target credits xprobe
  set -- build-bench/credits build-bench/tests/xprobe
fi
source tests/e2e/lib.sh "$@"
source tests/e2e/bad_files.sh

start_xvfb
install_program </dev/null
file=$WORK/app/about.txt
printf '%-22s %-8s %s\n' file outcome "ms to window or report"
for entry in "${BAD_FILES[@]}"; do
  IFS='|' read -r name outcome _ <<<"$entry"
  make_case "$name"
  started=$(now_ms)
  start_program
  if [ "$outcome" = scroll ]; then find_window >/dev/null; else find_box >/dev/null; fi
  took=$(($(now_ms) - started))
  printf '%-22s %-8s %d\n' "$name" "$outcome" "$took"
  kill -TERM "$APP_PID" 2>/dev/null || true
  if [ "$outcome" = fail ]; then dismiss_box; fi
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
done
