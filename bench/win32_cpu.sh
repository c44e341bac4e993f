#!/usr/bin/env bash
# The Windows program under Wine beside its floor (bench/win32_floor.cpp: a caption-less
# window whose every 10 ms tick is one BitBlt of the visible rows from a memory DC), both at
# once under one Xvfb and one wineserver: their CPU while scrolling 5,000 lines, from 3 s to
# 13 s in, twice, with Xvfb's and wineserver's share of the same span; then the start-up of
# each to a visible window, over six alternating runs.
#
# usage: bash bench/win32_cpu.sh [BUILD-DIR]   (build-win by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
CREDITS_WINDOWS_TESTS=ON bash scripts/windows "$build" >/dev/null
[ -x "$build/xprobe" ] || g++ -std=c++20 -O2 -o "$build/xprobe" tests/e2e/xprobe.cpp -Itests $(pkg-config --cflags --libs x11 xext xfixes)
work=$(mktemp -d)
XVFB_WORK=$work
XVFB_PID=
WINE_SERVER_PID=
source scripts/lib/xvfb.sh
source scripts/lib/wine.sh
finish() {
  wine_stop
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
start_xvfb
wine_start "$(realpath "$build")/wineprefix"
mkdir -p "$work/app"
cp "$build/credits.exe" "$work/app/"
cp "$build/tests/win32_floor.exe" "$work/"
{ printf '5000\r\n'; for ((i = 1; i <= 5000; i++)); do printf 'Credits line number %d\r\n' "$i"; done; } >"$work/app/about.txt"

cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"; }
now_ms() { date +%s%3N; }
# The wineserver the run shares: the one process of that name in this prefix's session.
server_pid() { pgrep -n -x wineserver64 || pgrep -n -x wineserver; }

echo "== CPU while scrolling, 3 s to 13 s in, % of one core"
printf '%-6s %10s %10s %7s %8s %11s\n' round floor program ratio Xvfb wineserver
for round in 1 2; do
  wine "$work/win32_floor.exe" 20 >/dev/null 2>&1 &
  floor=$!
  wine "$work/app/credits.exe" >/dev/null 2>&1 &
  program=$!
  sleep 3
  server=$(server_pid)
  f0=$(cpu_of "$floor") p0=$(cpu_of "$program") x0=$(cpu_of "$XVFB_PID") s0=$(cpu_of "$server")
  sleep 10
  f1=$(cpu_of "$floor") p1=$(cpu_of "$program") x1=$(cpu_of "$XVFB_PID") s1=$(cpu_of "$server")
  awk -v r="$round" -v f="$(echo "$f1 - $f0" | bc -l)" -v p="$(echo "$p1 - $p0" | bc -l)" \
      -v x="$(echo "$x1 - $x0" | bc -l)" -v s="$(echo "$s1 - $s0" | bc -l)" \
      'BEGIN {printf "%-6s %9.2f%% %9.2f%% %7.2f %7.2f%% %10.2f%%\n", r, f * 10, p * 10, (f > 0 ? p / f : 0), x * 10, s * 10}'
  kill "$floor" "$program" 2>/dev/null || true
  wait "$floor" "$program" 2>/dev/null || true
done

echo "== start-up to a visible window, ms (six alternating runs each)"
visible_after() {
  local started pid
  started=$(now_ms)
  wine "$@" >/dev/null 2>&1 &
  pid=$!
  until [ -n "$("$build/xprobe" find-pid "$pid" 2>/dev/null | head -n 1)" ]; do sleep 0.005; done
  echo $(($(now_ms) - started))
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
floor_times=() program_times=()
for _ in 1 2 3 4 5 6; do
  floor_times+=("$(visible_after "$work/win32_floor.exe")")
  program_times+=("$(visible_after "$work/app/credits.exe")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (a[int((NR + 1) / 2)] + a[int(NR / 2) + 1]) / 2}'; }
echo "bare Win32 window: ${floor_times[*]} (median $(median "${floor_times[@]}"))"
echo "credits.exe:       ${program_times[*]} (median $(median "${program_times[@]}"))"
