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

# Two million lines take many seconds to load; the signal comes long before that ends.
perl -e 'print "0\n"; print "x\n" for 1..2_000_000' >"$WORK/app/about.txt"
for signal in TERM INT; do
  start_bare
  limit=$(deadline 60000)
  until signals_taken; do
    before "$limit" && running || fail "the program never took the quit signals over"
    sleep 0.01
  done
  kill -s "$signal" "$APP_PID"
  while running; do
    [ -z "$(window_of_program)" ] || fail "SIG$signal waited for the load: the window showed"
    sleep 0.02
  done
  wait_program
  [ "$STATUS" = 0 ] || fail "SIG$signal while loading gave status $STATUS: $(cat "$WORK/stderr")"
done
echo PASS
