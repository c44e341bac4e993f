# Shared by the Windows program's end-to-end tests, on top of lib.sh: the program runs under
# Wine, in the prefix, on the display and with the wineserver that scripts/windows-tests set
# up for the whole run (WINEPREFIX, DISPLAY); the tests run one after another on it.
# usage: source wine_lib.sh path/to/credits.exe path/to/xprobe
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || fail "run through scripts/windows-tests (no WINEPREFIX or DISPLAY)"

# A folder whose name is neither ASCII nor of the system's code page: the paths are wide.
APP_DIR="$WORK/Crédits 日本"

install_program() {
  mkdir -p "$APP_DIR"
  cp "$PROGRAM" "$APP_DIR/credits.exe"
  cat >"$APP_DIR/about.txt"
}

# Its standard streams are the test's own files: a program left running must not hold the
# test runner's output open.
start_program() {
  wine "$APP_DIR/credits.exe" </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
  APP_PID=$!
}

# The failure box is titled with the program file's name.
find_box() { poll_for "its failure box showed" 0.05 window_titled credits.exe; }

# Gives window $1 the keyboard, as a window manager would (there is none), and waits until
# the X server says it has it: the key sent then is the window's, and is sent once.
focus_window() {
  FOCUS_TARGET=$(($1))
  xdotool windowfocus "$1" 2>/dev/null || true
  wait_until "window $1 had the keyboard" has_focus
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$FOCUS_TARGET" ]; }
type_once() {
  focus_window "$1"
  xdotool key --clearmodifiers "$2"
}
