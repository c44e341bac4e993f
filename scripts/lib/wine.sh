# Wine for the Windows program's tests, sourced by them: a private prefix made once per test
# run, with what the tests need, and one persistent wineserver for the run.
#
#   wine_start DIR   makes (or reuses) a prefix in DIR and starts its wineserver
#   wine_run ARGS…   runs a Windows program in it (wine ARGS…)
#   wine_stop        ends that wineserver, by its pid
#
# Facts this relies on: without a window manager Wine waits 2 s in DestroyWindow for a
# caption-less window unless its X11 driver leaves windows unmanaged (Managed=N); each run
# that starts its own wineserver costs about 3 s, so one persistent server serves them all,
# its standard streams on /dev/null (Wine's helpers would otherwise hold a pipe open, and a
# `wine … | grep` would never end); wineboot takes about 9 s.

wine_start() {
  # No Mono or Gecko to offer, and no session bus for Wine to launch.
  export WINEPREFIX=$1 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:}
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1 &
  WINE_SERVER_PID=$!
  if [ ! -e "$WINEPREFIX/.credits-ready" ]; then
    wineboot --init </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    # Wine's Uniscribe and GDI fall back to these faces for Han, Kana, Hangul and Devanagari.
    local subs='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    for pair in "MS Gothic=Noto Sans CJK JP" "MS UI Gothic=Noto Sans CJK JP" "SimSun=Noto Sans CJK SC" \
                "Gulim=Noto Sans CJK KR" "Malgun Gothic=Noto Sans CJK KR" "Mangal=Noto Sans Devanagari"; do
      wine reg add "$subs" /v "${pair%%=*}" /d "${pair#*=}" /f </dev/null >/dev/null 2>&1
    done
    touch "$WINEPREFIX/.credits-ready"
  fi
}

wine_run() { wine "$@"; }

wine_stop() {
  [ -n "${WINE_SERVER_PID:-}" ] || return 0
  wineserver -k </dev/null >/dev/null 2>&1 || true
  kill "$WINE_SERVER_PID" 2>/dev/null || true
  wait "$WINE_SERVER_PID" 2>/dev/null || true
  WINE_SERVER_PID=
}
