# The Windows program file: its icon resource is the icon file made from the XPM (whose
# pixels a test on Linux checks against the XPM's), it carries a version with the product's
# name, and it imports only DLLs that Windows maps from its own folder whatever lies beside the
# program (known DLLs): any other it loads itself, from the system's folder.
set -euo pipefail
exe=${1:?usage: $0 path/to/credits.exe}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An .ico file is a 22-byte directory, then the one image the resource holds.
wrestool -x --raw --type=3 --name=1 "$exe" | cmp -s - <(tail -c +23 "$source_dir/assets/credits.ico") ||
  fail "the program file's icon is not assets/credits.ico's image"
wrestool -x --raw --type=16 "$exe" | tr -d '\0' | grep -aq 'ProductNameCredits' || fail "no version resource naming Credits"

allowed=" gdi32.dll kernel32.dll msvcrt.dll user32.dll "
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}')
[ -n "$imports" ] || fail "objdump found no imports"
for dll in $imports; do
  case "$allowed" in *" $dll "*) ;; *) fail "imports $dll, which is not a known DLL" ;; esac
done
echo PASS
