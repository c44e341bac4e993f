# `cmake --install` puts the program and its about.txt in a folder of their own, a link in
# bin/, the desktop entry and the icon; the program started through the link finds its file.
source "$(dirname "$0")/lib.sh"
BUILD_DIR=${3:?usage: $0 credits xprobe build-dir}

prefix=$WORK/prefix
cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
for file in lib/credits/credits lib/credits/about.txt share/pixmaps/credits.xpm share/applications/credits.desktop; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -L "$prefix/bin/credits" ] || fail "bin/credits is not a link"
grep -qx "Exec=$prefix/bin/credits" "$prefix/share/applications/credits.desktop" || fail "desktop entry: wrong Exec"
grep -qx "Icon=$prefix/share/pixmaps/credits.xpm" "$prefix/share/applications/credits.desktop" || fail "desktop entry: wrong Icon"

start_xvfb
"$prefix/bin/credits" 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
xdotool mousemove --window "$window" 12 266 click 1
wait_program
[ "$STATUS" = 0 ] || fail "the installed program gave status $STATUS: $(cat "$WORK/stderr")"
echo PASS
