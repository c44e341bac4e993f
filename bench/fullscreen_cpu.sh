#!/usr/bin/env bash
# CPU while scrolling, filling a 1920 x 1080 monitor against the window of its own size, in
# one run: on X11 the two at once, each under an Xvfb of its own, with each X server's share;
# under Wine (build-win) one after the other on one Xvfb and wineserver. 5,000 lines, from 3 s
# to 13 s in. Full screen moves four times the pixels a second (the window's pace in the
# monitor's share), over a client area 16 times the window's.
#
# usage: bash bench/fullscreen_cpu.sh [--no-wine]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/bench.sh
bench_setup credits
{ echo 5000; for ((i = 1; i <= 5000; i++)); do echo "Credits line number $i"; done; } >"$work/about.txt"
cp build-bench/credits "$work/"

cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"; }
percent() { echo "$1 $2" | awk '{printf "%.2f", ($2 - $1) * 10}'; }  # over 10 s

echo "== X11: % of one core, 3 s to 13 s in"
printf '%-12s %9s %9s\n' "" program "X server"
declare -A program server
for mode in window fullscreen; do
  start_xvfb 1920x1080x24
  server[$mode]=$XVFB_PID
  if [ "$mode" = fullscreen ]; then "$work/credits" --fullscreen >/dev/null 2>&1 & else "$work/credits" >/dev/null 2>&1 & fi
  program[$mode]=$!
done
sleep 3
for mode in window fullscreen; do eval "p0_$mode=$(cpu_of "${program[$mode]}") s0_$mode=$(cpu_of "${server[$mode]}")"; done
sleep 10
for mode in window fullscreen; do
  p0=p0_$mode s0=s0_$mode
  printf '%-12s %8s%% %8s%%\n' "$mode" "$(percent "${!p0}" "$(cpu_of "${program[$mode]}")")" \
    "$(percent "${!s0}" "$(cpu_of "${server[$mode]}")")"
  kill "${program[$mode]}" "${server[$mode]}" 2>/dev/null || true
done
XVFB_PID=

[ "${1:-}" = --no-wine ] && exit 0
CREDITS_WINDOWS_TESTS=OFF bash scripts/windows build-win >/dev/null
source scripts/lib/wine.sh
start_xvfb 1920x1080x24
wine_start "$(realpath build-win)/wineprefix"
trap 'wine_stop; bench_cleanup' EXIT
mkdir -p "$work/win"
cp build-win/credits.exe "$work/win/"
sed 's/$/\r/' "$work/about.txt" >"$work/win/about.txt"
echo "== Wine: % of one core, 3 s to 13 s in, one after the other"
printf '%-12s %9s %9s\n' "" program "X server"
for mode in window fullscreen; do
  if [ "$mode" = fullscreen ]; then wine "$work/win/credits.exe" --fullscreen >/dev/null 2>&1 &
  else wine "$work/win/credits.exe" >/dev/null 2>&1 & fi
  pid=$!
  sleep 3
  p0=$(cpu_of "$pid") s0=$(cpu_of "$XVFB_PID")
  sleep 10
  printf '%-12s %8s%% %8s%%\n' "$mode" "$(percent "$p0" "$(cpu_of "$pid")")" "$(percent "$s0" "$(cpu_of "$XVFB_PID")")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
