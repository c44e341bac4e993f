# Sourced by the bench scripts: installs what they need, builds the Release benchmark targets
# named, and makes a scratch folder $work that goes, with any Xvfb started (start_xvfb), when
# the script ends.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

bench_setup() {
  scripts/install-packages bench
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCREDITS_BENCH=ON -DCREDITS_TESTS=OFF
  cmake --build build-bench -j "$(nproc)" --target "$@" >/dev/null
  work=$(mktemp -d)
  XVFB_WORK=$work
  XVFB_PID=
  trap bench_cleanup EXIT
}

bench_cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
