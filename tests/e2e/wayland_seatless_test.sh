# A Wayland compositor with no input seat (weston's headless backend, as kiosks and streaming
# compositors run): the program says it cannot open its window there, with status 1, in
# place of crashing inside SDL's start; with the file's own failure first where it has one.
source "$(dirname "$0")/lib.sh"

export XDG_RUNTIME_DIR=$WORK/xdg
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
WAYLAND_SOCKET_NAME=credits-test-$$
weston --backend=headless-backend.so --socket="$WAYLAND_SOCKET_NAME" --idle-time=0 --log="$WORK/headless.log" \
  >/dev/null 2>&1 &
COMPOSITOR_PID=$!
wait_for_socket headless
printf '1\nAda Marsh\n' | install_program

for options in "" "--fullscreen" "--transparent"; do
  status=0
  # shellcheck disable=SC2086 # the options are words
  env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" timeout 60 "$WORK/app/credits" $options 2>"$WORK/stderr" ||
    status=$?
  [ "$status" = 1 ] && grep -q "no input seat" "$WORK/stderr" ||
    fail "no seat, with '$options', gave status $status: $(cat "$WORK/stderr")"
done
echo PASS
