#!/usr/bin/env bash
# What assistive technology costs while the credits scroll: the program's CPU from 2 s to
# 12 s in, 5,000 lines, with it off and on (GNOME_ACCESSIBILITY), in turn on one Xvfb and one
# session bus of the run's own; and on, while a reader (pyatspi) has read every line's name.
#
# usage: bash bench/access_cpu.sh [ROUNDS]   (3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
source scripts/lib/bench.sh
bench_setup credits
start_xvfb
bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")
trap 'kill "$bus_pid" 2>/dev/null; bench_cleanup' EXIT
mkdir -p "$work/app"
cp build-bench/credits build-bench/credits-atk.so "$work/app/"
{ echo 5000; for ((i = 1; i <= 5000; i++)); do echo "Credits line number $i"; done; } >"$work/app/about.txt"

cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"; }
read_all='import pyatspi, sys
pid = int(sys.argv[1])
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == pid:
        items = app.getChildAtIndex(0).getChildAtIndex(0)
        print(sum(1 for i in range(items.childCount) if items.getChildAtIndex(i).name))'

printf '%-6s %-10s %8s %8s\n' round mode "CPU %" "RssAnon MB"
for ((round = 1; round <= rounds; round++)); do
  for mode in off on on+read; do
    on=1
    [ "$mode" = off ] && on=0
    (cd "$work/app" && GNOME_ACCESSIBILITY=$on exec ./credits) &
    pid=$!
    sleep 2
    [ "$mode" = on+read ] && /usr/bin/python3 -c "$read_all" "$pid" >/dev/null
    before=$(cpu_of "$pid")
    sleep 10
    after=$(cpu_of "$pid")
    rss=$(awk '/RssAnon/ {print $2 / 1024}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v r="$round" -v m="$mode" -v a="$before" -v b="$after" -v k="$rss" \
      'BEGIN { printf "%-6s %-10s %8.2f %8.1f\n", r, m, (b - a) / 10 * 100, k }'
  done
done
