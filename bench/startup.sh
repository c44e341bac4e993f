#!/usr/bin/env bash
# Start-up against its floor, side by side on one Xvfb: the time to the first frame as
# another client sees it, and private memory (RssAnon) then, for a bare SDL window
# (bench/floor_window.cpp) and for the program, run alternately RUNS times each (default 12),
# for the sample, 1,000 lines, 10,000 lines, and 100,000 lines of tests/fixtures/international.txt's
# names repeated. Prints the medians and their ratios.
#
# Both run with a session bus of their own, as on a desktop: SDL connects to it at start. With
# none named, SDL would start dbus-launch for the floor on every run (the program keeps it
# from that), which would make the floor slower than any desktop program needs to be.
# BUS=none measures both with the bus turned off instead (DBUS_SESSION_BUS_ADDRESS=disabled:).
#
# PROGRAMS="NAME=PATH ..." measures other builds of the program instead, each beside the same
# floor runs, in turn within every round (to see what a change saved); FILES="sample 10000"
# picks the files. A NAME that ends in "+a11y" runs with assistive technology on
# (GNOME_ACCESSIBILITY=1), its screen-reader module beside it: what that costs.
#
# LATER_MS=N adds the private memory N ms after the first frame (a screen reader's tree is
# made once the window shows).
#
# usage: [BUS=none] [PROGRAMS=...] [FILES=...] [LATER_MS=N] bash bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/bench.sh
bench_setup credits credits_floor_window credits_first_frame
runs=${1:-12}
start_xvfb
if [ "${BUS:-}" = none ]; then
  export DBUS_SESSION_BUS_ADDRESS=disabled:
else
  bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
  bus_pid=$(sed -n 2p <<<"$bus")
  trap 'kill "$bus_pid" 2>/dev/null; bench_cleanup' EXIT
fi
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-}  # the machine's own fonts, as a user has them
[ -n "$FONTCONFIG_FILE" ] || unset FONTCONFIG_FILE

read -r -a programs <<<"${PROGRAMS:-program=build-bench/credits}"
a11y_bus=
if [[ " ${programs[*]}" == *+a11y=* ]]; then
  bus2=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  a11y_bus=$(sed -n 1p <<<"$bus2")
  bus2_pid=$(sed -n 2p <<<"$bus2")
  trap 'kill "${bus_pid:-}" "$bus2_pid" 2>/dev/null; bench_cleanup' EXIT
fi
read -r -a files <<<"${FILES:-sample 1000 10000 100000-international}"

make_folder() {
  local name=$1
  mkdir -p "$work/$name"
  case $name in
    sample) cp assets/about.txt "$work/$name/about.txt" ;;
    1000) { echo 1000; for ((i = 1; i <= 1000; i++)); do echo "Credits line number $i"; done; } >"$work/$name/about.txt" ;;
    10000) { echo 10000; for ((i = 1; i <= 10000; i++)); do echo "Credits line number $i"; done; } >"$work/$name/about.txt" ;;
    100000-international)
      { echo 100000; tail -n +2 tests/fixtures/international.txt | grep -v '^$' | perl -ne 'chomp; push @l, $_;
          END { for my $i (0 .. 99999) { print $l[$i % @l], "\n" } }'; } >"$work/$name/about.txt" ;;
  esac
  for entry in "${programs[@]}"; do
    mkdir -p "$work/$name/${entry%%=*}"
    cp "${entry#*=}" "$work/$name/${entry%%=*}/credits"
    module=$(dirname "${entry#*=}")/credits-atk.so
    [ -f "$module" ] && cp "$module" "$work/$name/${entry%%=*}/"
    ln -sf ../about.txt "$work/$name/${entry%%=*}/about.txt"
  done
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-22s %-12s %10s %10s %7s %12s %12s %8s\n' file program "floor ms" "ms" ratio "floor MB" "MB" "+MB"
for name in "${files[@]}"; do
  make_folder "$name"
  : >"$work/floor.txt"
  for entry in "${programs[@]}"; do : >"$work/${entry%%=*}.txt"; done
  for ((run = 0; run < runs; run++)); do
    build-bench/bench/credits_first_frame build-bench/bench/credits_floor_window >>"$work/floor.txt"
    for entry in "${programs[@]}"; do
      # On a bus of its own: the accessibility bus it starts would tell the others it is on.
      a11y=()
      [[ ${entry%%=*} == *+a11y ]] && a11y=(GNOME_ACCESSIBILITY=1 DBUS_SESSION_BUS_ADDRESS="$a11y_bus")
      later=()
      [ -n "${LATER_MS:-}" ] && later=(CREDITS_MEMORY_AFTER_MS="$LATER_MS")
      (cd "$work/$name/${entry%%=*}" &&
        env "${a11y[@]}" "${later[@]}" "$OLDPWD/build-bench/bench/credits_first_frame" ./credits) \
        >>"$work/${entry%%=*}.txt"
    done
  done
  floor_ms=$(cut -d' ' -f1 "$work/floor.txt" | median)
  floor_kb=$(cut -d' ' -f2 "$work/floor.txt" | median)
  for entry in "${programs[@]}"; do
    ms=$(cut -d' ' -f1 "$work/${entry%%=*}.txt" | median)
    kb=$(cut -d' ' -f2 "$work/${entry%%=*}.txt" | median)
    awk -v n="$name" -v p="${entry%%=*}" -v f="$floor_ms" -v m="$ms" -v fk="$floor_kb" -v k="$kb" \
      'BEGIN { printf "%-22s %-12s %10.1f %10.1f %7.2f %12.1f %12.1f %8.1f", n, p, f, m, m / f, fk / 1024, k / 1024, (k - fk) / 1024 }'
    if [ -n "${LATER_MS:-}" ]; then
      awk -v k="$(cut -d' ' -f3 "$work/${entry%%=*}.txt" | median)" -v l="$LATER_MS" 'BEGIN { printf "   %.1f MB at %d ms", k / 1024, l }'
    fi
    echo
  done
done
