# Shared by the end-to-end tests: an Xvfb of their own, the built program copied beside a
# credits file, and a look at the program's window.
set -euo pipefail

PROGRAM=${1:?usage: $0 path/to/credits}
WORK=$(mktemp -d)
XVFB_PID=
APP_PID=

cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts an Xvfb on a free display (it writes the number it took) and exports DISPLAY.
start_xvfb() {
  local fifo="$WORK/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
}

# Copies the program into a folder of its own, with `about.txt` holding what stdin gives.
install_program() {
  mkdir -p "$WORK/app"
  cp "$PROGRAM" "$WORK/app/credits"
  cat >"$WORK/app/about.txt"
}

# Starts the installed program; its standard error goes to $WORK/stderr.
start_program() {
  "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
}

# Waits up to $1 seconds (default 15) for the program to end and sets STATUS to its exit
# status; a program still running then fails the test, with what it wrote.
wait_program() {
  local deadline=$((SECONDS + ${1:-15}))
  while kill -0 "$APP_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end; it wrote: $(cat "$WORK/stderr" 2>/dev/null)"
  STATUS=0
  wait "$APP_PID" || STATUS=$?
  APP_PID=
}

# Prints the id of the first top-level window, waiting up to $1 seconds. (xdotool's search
# misses both a window with an empty title and a message box with only a UTF-8 title.)
find_window() {
  local deadline=$((SECONDS + ${1:-10})) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1; exit}')
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  fail "no window appeared"
}

# Dismisses the failure report's message box with Return, typed through XTEST as a user
# would. There is no window manager to give the box the focus (and once an earlier window
# held it, it may be nowhere), so the test gives it, with the pointer over the box as well;
# Return is repeated until the program has gone, since the box may still be mapping.
dismiss_box() {
  local box x y w h deadline=$((SECONDS + 10))
  box=$(find_window 10)
  read -r x y w h < <(window_geometry "$box")
  xdotool mousemove $((x + w / 2)) $((y + h / 4))
  while kill -0 "$APP_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
  done
}

# Prints "x y width height" of window $1 on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
    END {print x, y, w, h}'
}

# Writes a PNG of window $1 to $2.
screenshot() {
  xwd -id "$1" -silent | convert xwd:- "png:$2"
}

# Prints "x y r g b" for every pixel of PNG $1.
pixels() {
  convert "$1" -depth 8 txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4 \5/p'
}
