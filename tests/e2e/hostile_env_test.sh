# A hostile environment: no session bus named and HOME missing or unwritable, where SDL
# would start a bus of its own (seconds, and sometimes no display at all), must not slow or
# break a start: twenty starts in a row each show the window. A quit signal ends the program
# with status 0 while a long file still loads, before any window shows.
source "$(dirname "$0")/lib.sh"

start_xvfb
printf '1\nAda\n' | install_program

start_bare() {
  env -u DBUS_SESSION_BUS_ADDRESS --default-signal=INT,TERM "$@" "$WORK/app/credits" 2>"$WORK/stderr" &
  APP_PID=$!
}

mkdir -m 0500 "$WORK/locked-home"
for ((run = 1; run <= 20; run++)); do
  if ((run % 2)); then start_bare HOME="$WORK/locked-home"; else start_bare HOME=/nonexistent; fi
  find_window >/dev/null
  # Before it ends: a sanitized build writes its leak report's summary at the end.
  [ ! -s "$WORK/stderr" ] || fail "start $run without a bus wrote: $(cat "$WORK/stderr")"
  kill -TERM "$APP_PID"
  wait_program
  [ "$STATUS" = 0 ] || fail "start $run without a bus gave status $STATUS: $(cat "$WORK/stderr")"
done
echo "20 starts without a session bus"

# A quit signal while the file loads: the program is stopped (SIGSTOP) at a moment it holds
# about.txt open, which it does only inside the load, so the signal is sure to come while it
# loads, however fast loading is; it is sent while the program is stopped and taken when it
# goes on. A load that has not begun, or is over, when the program stops is tried again.
perl -e 'print "0\n"; print "x\n" for 1..2_000_000' >"$WORK/app/about.txt"
loading() { ls -l "/proc/$APP_PID/fd" 2>/dev/null | grep -q "$WORK/app/about.txt"; }
for signal in TERM INT; do
  for ((try = 1; ; try++)); do
    start_bare
    limit=$(deadline 60000)
    until signals_taken; do
      before "$limit" && running || fail "the program never took the quit signals over"
      sleep 0.001
    done
    kill -STOP "$APP_PID"
    loading && break
    kill -CONT "$APP_PID"
    kill -KILL "$APP_PID"
    wait_program
    [ "$try" -lt 50 ] || fail "never stopped the program while it loaded"
  done
  [ -z "$(window_of_program)" ] || fail "a window showed while about.txt was still open"
  kill -s "$signal" "$APP_PID"
  kill -CONT "$APP_PID"
  while running; do
    [ -z "$(window_of_program)" ] || fail "SIG$signal waited for the load: the window showed"
    sleep 0.02
  done
  wait_program
  [ "$STATUS" = 0 ] || fail "SIG$signal while loading gave status $STATUS: $(cat "$WORK/stderr")"
  echo "SIG$signal while loading (stopped with about.txt open, try $try): status 0"
done
echo PASS
