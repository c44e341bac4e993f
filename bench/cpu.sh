#!/usr/bin/env bash
# CPU while scrolling, side by side in one run with the floor of a tick (a loop that only
# copies the visible rows once every 10 ms): the program and the loop run at the same time
# for the same span, at 96 dpi and then at 192 dpi (Xft.dpi), each under an Xvfb of its own.
#
# usage: bash bench/cpu.sh [SECONDS]   (20 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
source scripts/lib/bench.sh
bench_setup credits_measure credits_floor_loop
# 5,000 lines: long enough that every tick copies all rows.
{ echo 5000; for ((i = 1; i <= 5000; i++)); do echo "Credits line number $i"; done; } >"$work/about.txt"

side_by_side() {
  local dpi=$1 width=$2 height=$3
  start_xvfb 3840x2160x24
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  echo "== $dpi dpi: the program (5,000 lines, first $seconds s) beside the floor loop (${width}x$height)"
  build-bench/bench/credits_floor_loop "$seconds" "$width" "$height" >"$work/floor" &
  local floor_pid=$!
  build-bench/bench/credits_measure "$work" "$seconds" | tee "$work/program"
  wait "$floor_pid"
  cat "$work/floor"
  awk '/CPU while scrolling/ {p = $4} END {getline line < "'"$work/floor"'"; split(line, f, " "); printf "ratio to the floor        %.2f\n", p / f[4]}' "$work/program"
  kill "$XVFB_PID"
  XVFB_PID=
}
side_by_side 96 433 270
side_by_side 192 866 540
