# Shared by the end-to-end tests: an Xvfb of their own, the built program copied beside a
# credits file, and a look at the program's windows and pixels.
#
# Every wait below looks for what it needs and has a deadline only against a hang: the
# deadlines are generous and stretched by TIME_SCALE, since a sanitized build on a loaded
# machine is many times slower than a plain one on an idle machine.
set -euo pipefail
# A command whose failure ends a test says so, where no `fail` does: which line, and what.
trap 'err_status=$?; echo "FAIL: line $LINENO of $(basename "$0"): $BASH_COMMAND (status $err_status)" >&2' ERR

PROGRAM=${1:?usage: $0 path/to/credits path/to/xprobe}
XPROBE=${2:?usage: $0 path/to/credits path/to/xprobe}
WORK=$(mktemp -d)
XVFB_WORK=$WORK
XVFB_PID=
APP_PID=
TIME_SCALE=1
[ -n "${CREDITS_SANITIZED:-}" ] && TIME_SCALE=5

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "${WESTON_PID:-}" ] && kill "$WESTON_PID" 2>/dev/null || true
  [ -n "${COMPOSITOR_PID:-}" ] && kill "$COMPOSITOR_PID" 2>/dev/null || true
  [ -n "${MUTTER_BUS_PID:-}" ] && kill "$MUTTER_BUS_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${MOUNTED:-}" ] && umount "$MOUNTED" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

now_ms() { date +%s%3N; }
# deadline MS: a point MS milliseconds (times TIME_SCALE) from now, for `before`.
deadline() { echo $(($(now_ms) + $1 * TIME_SCALE)); }
before() { [ "$(now_ms)" -lt "$1" ]; }

# Copies the program into a folder of its own, with `about.txt` holding what stdin gives, and
# the module that screen readers need beside it.
install_program() {
  mkdir -p "$WORK/app"
  cp "$PROGRAM" "$WORK/app/credits"
  [ -f "$(dirname "$PROGRAM")/credits-atk.so" ] && cp "$(dirname "$PROGRAM")/credits-atk.so" "$WORK/app/"
  [ -f "$(dirname "$PROGRAM")/credits-video.so" ] && cp "$(dirname "$PROGRAM")/credits-video.so" "$WORK/app/"
  cat >"$WORK/app/about.txt"
}

# Starts the installed program; its standard error goes to $WORK/stderr.
start_program() {
  "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
}

running() { kill -0 "$APP_PID" 2>/dev/null; }

# The program's peak memory so far (VmHWM), in kB; 0 once it has gone.
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status" 2>/dev/null || echo 0; }

# The program has taken the quit signals over (before that, a signal ends it as any process)
# once SIGINT and SIGTERM (bits 2 and 15) are in the blocked set of every thread it has: one
# that let them in would take them with their default action.
signals_taken() {
  local task mask seen=0
  for task in /proc/"$APP_PID"/task/*/status; do
    mask=$(awk '/^SigBlk/ {print $2}' "$task" 2>/dev/null) || return 1
    [ -n "$mask" ] && [ $((0x$mask & 0x4002)) = $((0x4002)) ] || return 1
    seen=1
  done
  [ "$seen" = 1 ]
}

# Waits for the program to end and sets STATUS to its exit status; a program still running
# after a minute fails the test, with what it wrote.
wait_program() {
  local limit
  limit=$(deadline 60000)
  while running && before "$limit"; do sleep 0.05; done
  running && fail "the program did not end; it wrote: $(cat "$WORK/stderr" 2>/dev/null)"
  STATUS=0
  wait "$APP_PID" || STATUS=$?
  APP_PID=
}

# Runs COMMAND... until it prints something, and prints that; fails the test if the program
# ends first (naming WHAT it ended before), and returns 1 if nothing came by the deadline.
# usage: poll_for WHAT PAUSE COMMAND...
poll_for() {
  local what=$1 pause=$2 limit out
  shift 2
  limit=$(deadline 60000)
  while before "$limit"; do
    out=$("$@") || true
    [ -n "$out" ] && echo "$out" && return 0
    running || fail "the program ended before $what: $(cat "$WORK/stderr")"
    sleep "$pause"
  done
  return 1
}

# Waits until COMMAND... succeeds, which is WHAT should happen; fails the test after a minute,
# or once the program has ended.
# usage: wait_until WHAT COMMAND...
wait_until() {
  local what=$1 limit
  shift
  limit=$(deadline 60000)
  until "$@"; do
    before "$limit" || fail "not seen in time: $what"
    running || fail "the program ended before $what: $(cat "$WORK/stderr")"
    sleep 0.05
  done
}

# Waits until window $1 no longer looks as it did (LOOK, an xprobe hash): the credits moved.
# usage: wait_for_change WINDOW LOOK WHAT
wait_for_change() {
  local window=$1 look=$2
  wait_until "$3" eval '[ "$("$XPROBE" hash "$window")" != "$look" ]'
}

# Prints the id of the program's own window (found by its process id, so that no other
# client's window is taken for it), once it is on screen.
find_window() { poll_for "its window showed" 0.05 window_of_program || fail "no window appeared"; }
window_of_program() { "$XPROBE" find-pid "$APP_PID" | head -n 1; }

# Prints the id of the failure report's message box, once it is on screen. The box carries
# no process id; it is the window titled with the program's name (the credits window's own
# title is "Credits").
find_box() { poll_for "its failure box showed" 0.05 window_titled credits; }
window_titled() { "$XPROBE" find-title "$1" | head -n 1; }

# Dismisses the failure report's message box with Return, typed through XTEST as a user
# would. There is no window manager to give the box the focus (and once an earlier window
# held it, it may be nowhere), so the test gives it, with the pointer over the box as well;
# Return is repeated until the program has gone, since the box may still be mapping.
dismiss_box() {
  local box x y w h limit
  box=$(find_box)
  read -r x y w h < <(window_geometry "$box")
  xdotool mousemove $((x + w / 2)) $((y + h / 4))
  limit=$(deadline 60000)
  while running && before "$limit"; do
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    sleep 0.2
  done
}

# Prints "x y width height" of window $1 on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
    END {print x, y, w, h}'
}

# Prints "x y r g b" for every pixel of window $1 (and " a" where its visual has alpha).
pixels() { "$XPROBE" pixels "$1"; }

# A pointer and a button that show for a rest of two seconds only, and whatever else lasts a
# moment, can fall between looks taken from here, seconds apart on a loaded machine: a watch
# (xprobe watch WINDOW X1 Y1 X2 Y2 W H) started before the act looks every 10 ms and writes
# each change, "shown"/"hidden" for the pointer and "differ"/"same" for the two areas, to
# $WORK/watch.
start_watch() {
  "$XPROBE" watch "$@" >"$WORK/watch" &
  WATCH_PID=$!
}
stop_watch() { kill "$WATCH_PID" 2>/dev/null || true; }
watch_lines() { wc -l <"$WORK/watch"; }
# The number of the first line after line $1 of the watch that matches the pattern $2.
watch_line_after() { awk -v from="$1" -v want="$2" 'NR > from && $0 ~ want {print NR; exit}' "$WORK/watch"; }
# Waits until the watch has a line after line $2 that matches $3, which is WHAT ($1) should
# happen, and prints its number; fails naming what the watch saw.
# usage: watch_for WHAT AFTER PATTERN
watch_for() {
  poll_for "$1" 0.05 watch_line_after "$2" "$3" ||
    fail "not seen in time: $1 (the watch saw, from line $2 on: $(tail -n "+$2" "$WORK/watch" | tr '\n' ';'))"
}

# Whether window $1 shows its background colour at (200, 200).
background_painted() { pixels "$1" | awk '$1 == 200 && $2 == 200 && $3 == 40 && $4 == 56 && $5 == 96 {f = 1} END {exit !f}'; }

# Waits until window $1, asked to be see-through where nothing composites, has drawn its
# background, and fails unless the program said once why ($2, a grep pattern of the report).
background_drawn_once() {
  wait_until "the background was drawn where nothing composites" background_painted "$1"
  [ "$(grep -c "$2" "$WORK/stderr")" = 1 ] || fail "no single report that nothing composites: $(cat "$WORK/stderr")"
}

# Starts xcompmgr, a compositing manager, on this test's display, once it owns _NET_WM_CM_S0.
# Sets COMPOSITOR_PID, which the cleanup ends.
start_xcompmgr() {
  xcompmgr >"$WORK/xcompmgr.log" 2>&1 &
  COMPOSITOR_PID=$!
  # Waited for on its own: no program need be running (wait_until would take the one that
  # ended before for one that failed).
  local limit
  limit=$(deadline 60000)
  until "$XPROBE" owner _NET_WM_CM_S0 >/dev/null; do
    before "$limit" || fail "not seen in time: xcompmgr took _NET_WM_CM_S0 ($(cat "$WORK/xcompmgr.log"))"
    kill -0 "$COMPOSITOR_PID" 2>/dev/null || fail "xcompmgr ended: $(cat "$WORK/xcompmgr.log")"
    sleep 0.05
  done
}

# Once yellow lines have risen into see-through window $1, fails unless it (of a 32-bit
# visual) is clear in most of its pixels, holds
# no colour where it is clear (premultiplied), and the compositor shows the desktop there: on
# the root window, most of the window's place is xcompmgr's grey.
opaque_yellow_in() { [ "$(pixels "$1" | awk '$3 == 255 && $4 == 255 && $5 == 0 && $6 == 255' | wc -l)" -gt 500 ]; }
desktop_shows_through() {
  local x y width height clear through root
  wait_until "yellow lines rose into the see-through window" opaque_yellow_in "$1"
  read -r x y width height < <(window_geometry "$1")
  clear=$(pixels "$1" | awk '$6 == 0' | wc -l)
  [ "$clear" -gt $((width * height / 2)) ] || fail "only $clear of the see-through window's pixels are clear"
  [ "$(pixels "$1" | awk '$6 == 0 && ($3 || $4 || $5)' | wc -l)" = 0 ] || fail "clear pixels hold colour (not premultiplied)"
  root=$(xwininfo -root | awk '/Window id/ {print $4}')
  through=$(pixels "$root" | awk -v x="$x" -v y="$y" -v w="$width" -v h="$height" '$1 >= x && $1 < x + w &&
    $2 >= y && $2 < y + h && $3 == 128 && $4 == 128 && $5 == 128' | wc -l)
  [ "$through" -gt $((width * height / 2)) ] || fail "the desktop shows through only $through of the window's pixels"
}

# Writes a PNG of window $1 to $2 (for a person to look at; tests read `pixels`).
screenshot() {
  xwd -id "$1" -silent | convert xwd:- "png:$2"
}

# "+" three times, eight times the pace, to the focused window $1, whose end message lies in
# rows [$2, $3): it must come within $4 ms of the presses, half what the caller's 1x run takes.
# usage: plus_shortens_the_run WINDOW FROM_ROW TO_ROW LIMIT_MS
plus_shortens_the_run() {
  local window=$1 from=$2 to=$3 limit_ms=$4 pressed took
  for _ in 1 2 3; do xdotool key --clearmodifiers plus; done
  pressed=$(now_ms)
  light() { pixels "$window" | awk -v from="$from" -v to="$to" '$2 >= from && $2 < to && $3 > 200 && $4 > 200 && $5 > 200' | wc -l; }
  wait_until "the end message showed" eval '[ "$(light)" -gt 50 ]'
  took=$(($(now_ms) - pressed))
  [ "$took" -lt "$limit_ms" ] || fail "+ did not shorten the run: the end came $took ms after the presses"
}

# Counts the light pixels on the rows where the end message sits (its top edge at half the
# client's height, 135, plus the 3-pixel frame).
end_message_pixels() {
  pixels "$1" | awk '$2 >= 138 && $2 <= 153 && $3 > 200 && $4 > 200 && $5 > 200' | wc -l
}

# Waits until window $1 shows the end message.
wait_end_message() {
  local limit
  limit=$(deadline 120000)
  while before "$limit"; do
    [ "$(end_message_pixels "$1")" -gt 50 ] && return 0
    running || fail "the program ended before its end message: $(cat "$WORK/stderr")"
    sleep 0.1
  done
  fail "no end message"
}

# Whether window $1 shows shadowed text: a yellow face pixel has the black shadow diagonally
# up-left of it wherever the pixel there is not face too.
shadowed_text() {
  pixels "$1" | awk '
    { key = $1 "," $2; yellow[key] = ($3 > 200 && $4 > 200 && $5 < 80); black[key] = ($3 < 30 && $4 < 30 && $5 < 30) }
    END {
      for (k in yellow) if (yellow[k]) {
        split(k, p, ","); up = (p[1] - 1) "," (p[2] - 1)
        faces++; if (black[up]) shadowed++
      }
      exit !(faces > 100 && shadowed > 20)
    }'
}

# Waits until window $1 shows the credits rising with their shadow.
wait_shadowed_text() {
  local limit
  limit=$(deadline 60000)
  until shadowed_text "$1"; do
    before "$limit" || fail "no shadowed yellow text mid-scroll"
    sleep 0.1
  done
}

# Starts weston, a real Wayland compositor with a seat, on its X11 backend inside this test's
# Xvfb: its outputs are windows of the Xvfb, so their pixels and input go through X. Options
# are weston's. Sets WESTON_PID and exports WAYLAND_SOCKET_NAME; ended by the cleanup.
# (Weston's headless backend has no seat, and SDL 2.26 crashes inside SDL_Init there.)
WESTON_PID=
start_weston() {
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  WAYLAND_SOCKET_NAME=credits-test-$$
  weston --backend=x11-backend.so --socket="$WAYLAND_SOCKET_NAME" --idle-time=0 --log="$WORK/weston.log" "$@" \
    >"$WORK/weston.out" 2>&1 &
  WESTON_PID=$!
  COMPOSITOR_PID=$WESTON_PID
  local limit
  limit=$(deadline 60000)
  until [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] && "$XPROBE" find-title "Weston Compositor - screen0" >/dev/null; do
    before "$limit" || fail "weston did not start: $(cat "$WORK/weston.log" "$WORK/weston.out")"
    kill -0 "$WESTON_PID" 2>/dev/null || fail "weston ended: $(cat "$WORK/weston.log" "$WORK/weston.out")"
    sleep 0.05
  done
  # The X server's keyboard focus on weston's output window, once, before any client: a change
  # of it later can take the keyboard from a client for good, as weston drops a FocusIn that
  # comes at the end of what it reads, apart from the KeymapNotify it waits for.
  xdotool windowfocus "$("$XPROBE" find-title "Weston Compositor - screen0" | head -n 1)"
  export WAYLAND_SOCKET_NAME
}

# Waits until the compositor COMPOSITOR_PID (named $1) has made the Wayland socket
# $XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME; its log is $WORK/$1.log.
wait_for_socket() {
  local limit
  limit=$(deadline 60000)
  until [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ]; do
    before "$limit" || fail "$1 did not start: $(cat "$WORK/$1.log")"
    kill -0 "$COMPOSITOR_PID" 2>/dev/null || fail "$1 ended: $(cat "$WORK/$1.log")"
    sleep 0.05
  done
  export WAYLAND_SOCKET_NAME
}

# Starts mutter as a nested Wayland compositor, an X11 window of this test's Xvfb titled
# "mutter", on a session bus of its own (a daemon of the test's, ended with it: one that
# dbus-run-session starts outlives a dbus-run-session that is killed). Sets COMPOSITOR_PID,
# MUTTER_BUS_PID and WAYLAND_SOCKET_NAME.
COMPOSITOR_PID=
MUTTER_BUS_PID=
start_mutter() {
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  WAYLAND_SOCKET_NAME=credits-test-$$
  local bus
  bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  MUTTER_BUS_PID=$(sed -n 2p <<<"$bus")
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus") mutter --nested --wayland --wayland-display="$WAYLAND_SOCKET_NAME" \
    >"$WORK/mutter.log" 2>&1 &
  COMPOSITOR_PID=$!
  wait_for_socket mutter
}

# Starts sway on wlroots' X11 backend inside this test's Xvfb (started with -ac, so that
# another user may connect). Sway refuses to run as root: as root it runs as the system user
# credits-test, made here if missing; as anyone else, as that user. Sets COMPOSITOR_PID and
# WAYLAND_SOCKET_NAME.
start_sway() {
  local run=$WORK/sway-xdg as=()
  if [ "$(id -u)" = 0 ]; then
    id credits-test >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin credits-test
    as=(setpriv --reuid credits-test --regid credits-test --init-groups)
  fi
  mkdir -p -m 0700 "$run"
  [ "$(id -u)" = 0 ] && chown credits-test: "$run"
  chmod 755 "$WORK"
  printf 'output * bg #808080 solid_color\nfor_window [app_id=".*"] floating enable\nxwayland disable\n' >"$WORK/sway.conf"
  chmod 644 "$WORK/sway.conf"
  "${as[@]}" env -i PATH="$PATH" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$run" WLR_BACKENDS=x11 WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
  COMPOSITOR_PID=$!
  export XDG_RUNTIME_DIR=$run
  WAYLAND_SOCKET_NAME=wayland-1
  local limit
  limit=$(deadline 60000)
  until WAYLAND_SOCKET_NAME=$(cd "$run" && ls wayland-? 2>/dev/null | head -n 1) && [ -n "$WAYLAND_SOCKET_NAME" ]; do
    before "$limit" || fail "sway did not start: $(cat "$WORK/sway.log")"
    kill -0 "$COMPOSITOR_PID" 2>/dev/null || fail "sway ended: $(cat "$WORK/sway.log")"
    sleep 0.05
  done
  wait_for_socket sway
}

# Starts the installed program as an X11 client of the Xwayland of the weston started last
# (with --xwayland), once weston says where it listens. Sets XWAYLAND_DISPLAY.
XWAYLAND_DISPLAY=
start_xwayland_client() {
  local limit
  limit=$(deadline 60000)
  until XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston.log") &&
    [ -n "$XWAYLAND_DISPLAY" ]; do
    before "$limit" || fail "weston started no Xwayland: $(cat "$WORK/weston.log")"
    sleep 0.05
  done
  DISPLAY=$XWAYLAND_DISPLAY "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
}

# Starts the installed program as a native Wayland client of the weston started last, with
# ARGS. With `traced`, libwayland writes the client's protocol to $WORK/wayland.log (its
# standard error): what the compositor gave it, the keyboard and the pointer, shows there.
# usage: start_native [traced] [ARGS...]
start_native() {
  local trace=() log=$WORK/stderr
  if [ "${1:-}" = traced ]; then
    trace=(WAYLAND_DEBUG=client)
    log=$WORK/wayland.log
    shift
  fi
  env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" SDL_VIDEODRIVER=wayland "${trace[@]}" "$WORK/app/credits" "$@" \
    2>"$log" &
  APP_PID=$!
}

# The pointer's enters and moves the traced client has heard of, and the last it heard of the
# pointer (enter, motion, leave, or nothing).
pointer_heard() { grep -c 'wl_pointer@[0-9]*\.\(enter\|motion\)(' "$WORK/wayland.log" || true; }
pointer_news() {
  { grep -o 'wl_pointer@[0-9]*\.\(enter\|leave\|motion\)(' "$WORK/wayland.log" || true; } | tail -n 1 | sed 's/.*\.\(.*\)(/\1/'
}

# Moves the pointer out of weston's output window $1 and into it at ($2, $3), and waits until
# the traced client has heard of it (an enter, or a move where weston took the pointer's
# going and coming as one): the pointer is the client's then, and a click is sent once.
# Weston follows the pointer only once it has entered its output's window.
point_into() {
  local heard width height
  heard=$(pointer_heard)
  read -r width height < <(xdotool getdisplaygeometry)
  xdotool mousemove $((width - 1)) $((height - 1))  # the screen's corner, beyond the output
  xdotool mousemove --window "$1" "$2" "$3"
  local limit
  limit=$(deadline 60000)
  until [ "$(pointer_heard)" -gt "$heard" ] && [ "$(pointer_news)" != leave ]; do
    before "$limit" || fail "not seen in time: the compositor gave the window the pointer; $(pointer_story)"
    running || fail "the program ended before the compositor gave it the pointer: $(tail -n 5 "$WORK/wayland.log")"
    sleep 0.05
  done
}
# What the traced client last heard of the pointer, and where the X server has it: a failure
# names them, to tell a lost move from a lost event.
pointer_story() {
  echo "the X pointer at $(xdotool getmouselocation 2>&1); the client last heard:"
  grep -o 'wl_pointer@[0-9]*\.[a-z]*(.*' "$WORK/wayland.log" | tail -n 6 || true
}

# Waits until output $1 shows no client window. Weston fades a closed window out: a client
# box taken meanwhile is the window that went, and a pointer moved there misses the new one.
wait_output_clear() {
  local limit
  limit=$(deadline 60000)
  until [ -z "$(client_box "$1")" ]; do
    before "$limit" || fail "a window that ended stayed on the output"
    sleep 0.05
  done
}

# Starts the program traced, and clicks "OK" once, at ($3, $4) of its client area of size
# $2 in output $1, when the compositor has given it the pointer there; it must end with 0.
# usage: click_ok_once OUTPUT WxH X Y
click_ok_once() {
  local left top
  wait_output_clear "$1"
  start_native traced
  read -r left top _ < <(find_client "$1" "$2")
  point_into "$1" $((left + $3)) $((top + $4))
  xdotool click 1
  local limit
  limit=$(deadline 60000)
  while running && before "$limit"; do sleep 0.05; done
  running && fail "the click on OK did not end the program; $(pointer_story)"
  wait_program
  [ "$STATUS" = 0 ] || fail "OK gave status $STATUS: $(grep -v '^\[' "$WORK/wayland.log" | tail -5)"
}

# Gives the traced client the keyboard as a user would, with a click on its client area at
# ($2, $3) of output $1 (away from its button), where the compositor has not given it yet,
# and waits until the compositor says so. Where the client has the pointer already, it is
# moved there within the window (the click comes after the move, in the X server's order):
# brought in from outside to where it was, it would make no move, and weston say nothing.
give_keyboard() {
  case $(pointer_news) in
    enter | motion) xdotool mousemove --window "$1" "$2" "$3" ;;
    *) point_into "$1" "$2" "$3" ;;
  esac
  [ "$(keyboard_news)" = enter ] || xdotool click 1
  wait_until "the compositor gave the window the keyboard" eval '[ "$(keyboard_news)" = enter ]'
}
# The last the traced client heard of the keyboard: enter, leave, or nothing.
keyboard_news() {
  { grep -o 'wl_keyboard@[0-9]*\.\(enter\|leave\)(' "$WORK/wayland.log" || true; } | tail -n 1 | sed 's/.*\.\(.*\)(/\1/'
}

# Prints "left top width height" of the client area in weston's output window $1: the block of
# the window's background colour (0x603828 as 0x00BBGGRR), once it shows.
# With a size WxH ($2), once the box has it: weston zooms a new window in, and a box taken
# meanwhile is smaller than the window and off its place.
find_client() {
  poll_for "its window showed" 0.1 client_box_sized "$1" "${2:-}" || fail "no window showed on the compositor's output"
}
client_box_sized() {
  local box
  box=$(client_box "$1")
  [ -n "$box" ] && { [ -z "$2" ] || [ "$(cut -d' ' -f3- <<<"$box" | tr ' ' x)" = "$2" ]; } && echo "$box"
}
client_box() {
  pixels "$1" | awk '$3 == 40 && $4 == 56 && $5 == 96 {
      n++; if (n == 1) { l = r = $1; t = b = $2 }
      if ($1 < l) l = $1; if ($1 > r) r = $1; if ($2 > b) b = $2 }
    END { if (n > 10000) print l, t, r - l + 1, b - t + 1 }'
}

