# Sourced by the end-to-end tests and the benchmarks: an Xvfb of one's own.
#
# start_xvfb [WxHxD] [Xvfb options...]: starts an Xvfb on a free display (it picks one and
# writes its number to a pipe, so parallel runs never collide) and exports DISPLAY. -noreset
# keeps its state, the pointer's place among it, when its last client goes. Sets XVFB_PID;
# the caller ends it. Needs XVFB_WORK, a scratch folder.
start_xvfb() {
  local screen=${1:-1024x768x24}
  shift || true
  local fifo
  fifo=$(mktemp -u "$XVFB_WORK/displayfd.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" "$@" 3>"$fifo" >"$XVFB_WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local number
  if ! read -r -t 60 number <"$fifo"; then
    echo "Xvfb did not start: $(cat "$XVFB_WORK/xvfb.log")" >&2
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
}
