#!/usr/bin/env bash
# CPU while scrolling natively on Wayland against the X11 path, side by side in one run: the
# program under weston (its X11 backend, inside an Xvfb of its own) and the program on another
# Xvfb, at the same time, 5,000 lines, for 10 s once both scroll. At weston's scale 1 against
# 96 dpi on X11, and at scale 2 against 192 dpi (Xft.dpi). Weston's own CPU is shown beside,
# not counted. FALLBACK=1 measures SDL's renderer path instead (the viewporter hidden);
# WAYLAND_PROGRAM=FILE runs another build of the program on Wayland (an earlier one, say).
#
# usage: [FALLBACK=1] [WAYLAND_PROGRAM=FILE] bash bench/wayland_cpu.sh [ROUNDS]   (2 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-2}
source scripts/lib/bench.sh
bench_setup credits
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; bench_cleanup' EXIT
mkdir -p "$work/app" "$work/xdg"
chmod 0700 "$work/xdg"
cp build-bench/credits "$work/app/"
mkdir -p "$work/wayland-app"
cp "${WAYLAND_PROGRAM:-build-bench/credits}" "$work/wayland-app/credits"
{ echo 5000; for ((i = 1; i <= 5000; i++)); do echo "Credits line number $i"; done; } >"$work/app/about.txt"
viewporter=1
[ -n "${FALLBACK:-}" ] && viewporter=0

# Seconds on a CPU of all of a process's threads, to the nanosecond (the scheduler's own
# count): /proc's tick counts come in hundredths, too coarse for a few tenths of a per cent.
cpu_of() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.6f\n", ns / 1e9 }'; }

# Waits until process $1 scrolls: twice running, over half a second, it took between 0.06 %
# and 5 % of a core (a program that waits for the compositor takes none, one that starts
# more). A minute at most.
settled() {
  local before after calm=0 tries=0
  before=$(cpu_of "$1")
  while [ $((tries += 1)) -lt 120 ] && [ "$calm" -lt 2 ]; do
    sleep 0.5
    after=$(cpu_of "$1")
    if awk -v a="$before" -v b="$after" 'BEGIN { exit !(b - a > 0.0003 && b - a < 0.025) }'; then
      calm=$((calm + 1))
    else
      calm=0
    fi
    before=$after
  done
}

side_by_side() {
  local scale=$1 dpi=$2 socket=credits-bench-$$-$1
  start_xvfb 3840x2160x24
  pids+=("$XVFB_PID")
  XDG_RUNTIME_DIR=$work/xdg weston --backend=x11-backend.so --socket="$socket" --idle-time=0 --width=1920 \
    --height=1200 --scale="$scale" --log="$work/weston.log" >/dev/null 2>&1 &
  local weston=$!
  pids+=("$weston")
  until [ -S "$work/xdg/$socket" ]; do sleep 0.05; done
  start_xvfb 3840x2160x24
  pids+=("$XVFB_PID")
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  cp "$work/app/about.txt" "$work/wayland-app/"
  (cd "$work/wayland-app" && exec env -u DISPLAY XDG_RUNTIME_DIR="$work/xdg" WAYLAND_DISPLAY="$socket" \
    SDL_VIDEODRIVER=wayland CREDITS_WAYLAND_VIEWPORTER=$viewporter ./credits 2>"$work/wayland.err") &
  local native=$!
  (cd "$work/app" && exec ./credits) &
  local x11=$!
  pids+=("$native" "$x11")
  # Measured once both scroll: on a loaded machine weston can take seconds to show a window
  # at scale 2, and the start-up's CPU must not count.
  settled "$native"
  settled "$x11"
  local n0 x0 w0
  n0=$(cpu_of "$native") x0=$(cpu_of "$x11") w0=$(cpu_of "$weston")
  sleep 10
  awk -v s="$scale" -v d="$dpi" -v n="$(awk -v a="$n0" -v b="$(cpu_of "$native")" 'BEGIN {print (b - a) * 10}')" \
    -v x="$(awk -v a="$x0" -v b="$(cpu_of "$x11")" 'BEGIN {print (b - a) * 10}')" \
    -v w="$(awk -v a="$w0" -v b="$(cpu_of "$weston")" 'BEGIN {print (b - a) * 10}')" \
    'BEGIN { printf "scale %s / %3s dpi   Wayland %6.2f %%   X11 %6.2f %%   ratio %6.2f   weston %6.2f %%\n", s, d, n, x, (x > 0 ? n / x : 0), w }'
  [ -s "$work/wayland.err" ] && sed 's/^/  wayland: /' "$work/wayland.err"
  # The programs first: SDL's renderer spins in its EGL path once its compositor has gone.
  kill "$native" "$x11" 2>/dev/null || true
  wait "$native" "$x11" 2>/dev/null || true
  kill "$weston" 2>/dev/null || true
  kill "${pids[@]}" 2>/dev/null || true
  pids=()
  XVFB_PID=
}

for ((round = 1; round <= rounds; round++)); do
  side_by_side 1 96
  side_by_side 2 192
done
