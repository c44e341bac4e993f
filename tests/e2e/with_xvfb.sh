# Runs a command with DISPLAY set to an Xvfb of its own, started for it and ended after it.
# usage: with_xvfb.sh COMMAND [ARGUMENT...]
set -euo pipefail
XVFB_WORK=$(mktemp -d)
XVFB_PID=
trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$XVFB_WORK"' EXIT
source "$(dirname "$0")/../../scripts/lib/xvfb.sh"
start_xvfb
"$@"
