#!/usr/bin/env bash
# How soon a press of P shows: the credits' last move on the X server after the press, over
# ROUNDS presses (default 20) while 5,000 lines scroll, on the X server's copy (which holds
# its ticks up to the lead ahead) and, for comparison, on the 16-bit screen's fallback, which
# shows each tick as it is made. The goal: within 20 ms.
#
# usage: bash bench/pause_latency.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
source scripts/lib/bench.sh
bench_setup credits credits_pause_latency
mkdir -p "$work/app"
cp build-bench/credits "$work/app/"
{ echo 5000; for ((i = 1; i <= 5000; i++)); do echo "Credits line number $i"; done; } >"$work/app/about.txt"
for depth in 24 16; do
  start_xvfb "1024x768x$depth"
  "$work/app/credits" 2>/dev/null &
  app=$!
  window=
  until [ -n "$window" ]; do
    sleep 0.1
    window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1 || true)
  done
  echo "== ${depth}-bit screen"
  build-bench/bench/credits_pause_latency "$window" "$rounds" | tail -n 3
  kill "$app"
  wait "$app" 2>/dev/null || true
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
done
