#!/bin/sh
# The README's first screen on a truly fresh Debian 12, as a new user meets it: a minimal root
# (mmdebstrap --variant=minbase, this machine's package sources, git for the clone), this
# repository cloned into it, then
#   1. a user without root or sudo runs `sh setup`: it must fail and say what to run as root;
#   2. root runs `sh setup` and `make test`: both must pass;
#   3. root runs `make demo` on an Xvfb display: the window must come up.
# Needs root, mmdebstrap, Xvfb and xwininfo (Debian mmdebstrap, xvfb, x11-utils) on this machine.
#   usage: tools/check-fresh-debian.sh [ROOT_DIR]     (default: a new folder under /tmp)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$(mktemp -d /tmp/tunerix-fresh-XXXXXX)}
say() { printf '\n== %s\n' "$*"; }

[ "$(id -u)" = 0 ] || { echo "check-fresh-debian: run it as root" >&2; exit 2; }
for tool in mmdebstrap Xvfb xwininfo; do
    command -v "$tool" >/dev/null || { echo "check-fresh-debian: $tool is missing" >&2; exit 2; }
done

mounted=""
xvfb=""
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    for m in $mounted; do umount -l "$root$m" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM HUP

say "minimal root in $root"
sources=$(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$sources" ] || sources=/etc/apt/sources.list
rm -rf "$root"
mmdebstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$sources"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in /proc /sys /dev /dev/pts /tmp/.X11-unix; do
    mkdir -p "$root$m"
    case $m in
        /proc) mount -t proc proc "$root$m" ;;
        *) mkdir -p "$m" && mount --bind "$m" "$root$m" ;;
    esac
    mounted="$m $mounted"
done
in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

say "the clone"
git clone -q "$repo" "$root/root/tunerix"
in_root sh -c 'command -v make' && { echo "make is already there: not a bare system" >&2; exit 1; }

say "1. a user without root or sudo"
in_root useradd -m ann
git clone -q "$repo" "$root/home/ann/tunerix"
chroot "$root" chown -R ann /home/ann/tunerix
if in_root su ann -c 'cd /home/ann/tunerix && sh setup' >"$root/tmp/setup-ann.txt" 2>&1; then
    echo "setup passed without root" >&2; exit 1
fi
cat "$root/tmp/setup-ann.txt"
grep -q "apt-get install make" "$root/tmp/setup-ann.txt"

say "2. root: sh setup, make test"
in_root sh -c 'cd /root/tunerix && sh setup && make test'

say "3. root: make demo on an Xvfb display"
display=99
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
in_root sh -c "cd /root/tunerix && DISPLAY=:$display make demo" >"$root/tmp/demo.txt" 2>&1 &
demo=$!
up=""
for _ in $(seq 1 600); do
    if DISPLAY=":$display" xwininfo -root -tree 2>/dev/null | grep -q "Tunerix 1.0 for Linux"; then
        up=yes
        break
    fi
    kill -0 "$demo" 2>/dev/null || break
    sleep 1
done
pkill -f "^/root/tunerix/build/release/" 2>/dev/null || true # the demo's programs, from here
wait "$demo" 2>/dev/null || true
cat "$root/tmp/demo.txt"
[ -n "$up" ] || { echo "the demo's window did not come up" >&2; exit 1; }
say "passed: the README's commands work on a fresh minimal Debian ($root)"
