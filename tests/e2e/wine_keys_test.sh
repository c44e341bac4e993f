# The Windows program's keyboard under Wine: Escape closes the window, Return clicks the
# focused "OK", and Space clicks it as a native button does; a close request from the
# desktop (WM_DELETE_WINDOW, which Wine makes a WM_CLOSE) ends it too. Each ends with status 0.
source "$(dirname "$0")/wine_lib.sh"

printf '1\r\nAda\r\n' | install_program
for key in Escape Return space; do
  start_program
  window=$(find_window)
  type_until_ended "$window" "$key"
  wait_program
  [ "$STATUS" = 0 ] || fail "$key gave status $STATUS"
done

start_program
window=$(find_window)
"$XPROBE" close "$window"
wait_program
[ "$STATUS" = 0 ] || fail "a close request gave status $STATUS"
echo PASS
