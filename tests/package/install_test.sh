# The Debian package installed as a user installs it: in a fresh Debian 12 root (debootstrap
# minbase, made once and kept in build-package/root), `apt-get install ./credits_*.deb` with
# Debian's packages alone (its Depends alone: without the fonts and X core fonts it
# recommends); `credits --version`; the installed program opens its window on a
# display of the test's own and scrolls the packaged about.txt; `apt-get purge` leaves none
# of its files. Needs root (chroot), and Debian's mirror.
# usage: bash tests/package/install_test.sh dist/credits_VERSION_amd64.deb build/tests/xprobe
set -euo pipefail
deb=$(realpath "${1:?usage: $0 package.deb xprobe}")
source "$(dirname "$0")/../e2e/lib.sh" /nonexistent "$(realpath "${2:?usage: $0 package.deb xprobe}")"
cd "$(dirname "$0")/../.."
root=build-package/root
mirror=http://deb.debian.org/debian

if [ ! -e "$root/.made" ]; then
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$WORK/debootstrap.log" 2>&1 ||
    fail "debootstrap: $(tail -20 "$WORK/debootstrap.log")"
  cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
  touch "$root/.made"
fi
mounted=()
unmount() { for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done; }
trap 'unmount; cleanup' EXIT
for dir in proc dev tmp/.X11-unix; do
  mkdir -p "$root/$dir"
  mount --bind "/$dir" "$root/$dir"
  mounted+=("$root/$dir")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

cp "$deb" "$root/tmp/credits.deb"
in_root apt-get update -qq >"$WORK/apt.log" 2>&1 || fail "apt-get update: $(tail -20 "$WORK/apt.log")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/credits.deb \
  >>"$WORK/apt.log" 2>&1 || fail "apt-get install: $(tail -20 "$WORK/apt.log")"
[ "$(in_root credits --version)" = "credits 1.0" ] || fail "credits --version gave: $(in_root credits --version 2>&1)"
usage=$(in_root credits --help) || fail "credits --help failed"  # whole: grep -q would close the pipe early
grep -q -- "--version" <<<"$usage" || fail "credits --help names no --version"
status=0
in_root credits --no-such-option 2>"$WORK/usage" >/dev/null || status=$?
[ "$status" = 2 ] && grep -q "^Try 'credits --help'.$" "$WORK/usage" || fail "an unknown option gave status $status: $(cat "$WORK/usage")"

# The installed program on a display of the test's own, with the packaged credits file.
start_xvfb
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$DISPLAY" credits 2>"$WORK/stderr" &
APP_PID=$!
window=$(find_window)
wait_shadowed_text "$window"
kill -TERM "$APP_PID"
wait_program
[ "$STATUS" = 0 ] || fail "the installed program ended with $STATUS: $(cat "$WORK/stderr")"

in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq credits >>"$WORK/apt.log" 2>&1 ||
  fail "apt-get purge: $(tail -20 "$WORK/apt.log")"
left=$(in_root dpkg -L credits 2>/dev/null || true)
[ -z "$left" ] || fail "dpkg still knows files of credits: $left"
for path in /usr/lib/credits /usr/bin/credits /usr/share/doc/credits /usr/share/man/man1/credits.1.gz \
            /usr/share/applications/io.github.creditswindow.Credits.desktop; do
  [ ! -e "$root$path" ] && [ ! -L "$root$path" ] || fail "purge left $path"
done
rm -f "$root/tmp/credits.deb"
echo PASS
