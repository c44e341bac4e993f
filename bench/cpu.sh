#!/usr/bin/env bash
# CPU while scrolling, side by side in one run with the floors of a tick: a loop that only
# copies the visible rows once every 10 ms in its own memory; one that only asks the X server
# for that copy once every 10 ms (the least a client can do that has the server copy); and
# one that only wakes (a 1 x 1 copy). They run at the same time as the program, for the same
# span, at 96 dpi and then at 192 dpi (Xft.dpi), each under an Xvfb of its own.
#
# usage: bash bench/cpu.sh [SECONDS]   (20 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
source scripts/lib/bench.sh
bench_setup credits_measure credits_floor_loop credits_server_floor
# 5,000 lines: long enough that every tick copies all rows.
{ echo 5000; for ((i = 1; i <= 5000; i++)); do echo "Credits line number $i"; done; } >"$work/about.txt"

# CPU seconds a process has used so far.
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"; }

side_by_side() {
  local dpi=$1 width=$2 height=$3
  # The server floor loop has an X server of its own, so that the program's is measured alone.
  start_xvfb 1024x768x24
  local floor_xvfb=$XVFB_PID
  build-bench/bench/credits_server_floor "$seconds" "$width" "$height" >"$work/server_floor" &
  local server_floor_pid=$!
  start_xvfb 3840x2160x24
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  echo "== $dpi dpi: the program (5,000 lines, first $seconds s) beside the floor loops (${width}x$height)"
  build-bench/bench/credits_floor_loop "$seconds" "$width" "$height" >"$work/floor" &
  local floor_pid=$!
  build-bench/bench/credits_floor_loop "$seconds" 1 1 >"$work/wake" &
  local wake_pid=$!
  # The X server's share while the program scrolls: from 2 s in to 2 s before the cut.
  (
    sleep 2
    before=$(cpu_of "$XVFB_PID")
    sleep $((seconds - 4))
    awk -v a="$before" -v b="$(cpu_of "$XVFB_PID")" -v s=$((seconds - 4)) \
      'BEGIN {printf "X server while scrolling  %.2f %% of one core\n", (b - a) / s * 100}'
  ) >"$work/server" &
  local server_pid=$!
  build-bench/bench/credits_measure --unwatched "$work" "$seconds" | tee "$work/program"
  wait "$floor_pid" "$server_floor_pid" "$wake_pid" "$server_pid"
  cat "$work/server" "$work/floor" "$work/server_floor"
  sed 's/floor loop 1x1      /wake-ups alone        /' "$work/wake"
  awk -v floor="$(awk '{print $4}' "$work/floor")" -v server="$(awk '{print $5}' "$work/server_floor")" '
    /CPU while scrolling/ {
      printf "ratio to the floor        %.2f\n", $4 / floor
      printf "ratio to the server floor %.2f\n", $4 / server
    }' "$work/program"
  kill "$XVFB_PID" "$floor_xvfb"
  XVFB_PID=
}
side_by_side 96 433 270
side_by_side 192 866 540
