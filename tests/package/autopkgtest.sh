# Debian's own tests of the installed package (debian/tests), run by autopkgtest in the fresh
# Debian 12 root that install_test.sh made and left: the built .deb installed there with the
# tests' Depends from Debian's mirror. Needs root (chroot), and the mirror.
# The tests are the source package's, as Debian's CI takes them.
# usage: bash tests/package/autopkgtest.sh dist/credits_VERSION_amd64.deb dist/credits_VERSION.dsc
set -euo pipefail
deb=$(realpath "${1:?usage: $0 package.deb package.dsc}")
dsc=$(realpath "${2:?usage: $0 package.deb package.dsc}")
cd "$(dirname "$0")/../.."
root=$(realpath build-package/root)
[ -e "$root/.made" ] || { echo "no Debian root: run tests/package/install_test.sh first" >&2; exit 1; }
mounted=()
unmount() { for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done; }
trap unmount EXIT
for dir in proc dev dev/pts; do
  mkdir -p "$root/$dir"
  mount --bind "/$dir" "$root/$dir"
  mounted+=("$root/$dir")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
status=0
autopkgtest --no-built-binaries "$deb" "$dsc" -- chroot "$root" || status=$?
# 0: every test passed; 2: some were skipped, which these never are; anything else failed.
[ "$status" = 0 ] || { echo "autopkgtest failed with status $status" >&2; exit 1; }
echo PASS
