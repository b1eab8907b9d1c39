#!/usr/bin/env bash
# The README on a machine that has nothing yet: a minimal Debian 12 is
# bootstrapped in a folder, the committed tree is cloned into it, and there,
# as root, the README's test command and the package install run exactly as
# written; then an author who is not root uses the installed kit from PATH in
# a directory of their own. A second fresh root installs the package without
# its recommendations (no SDL2) and checks that the text-mode kit works and
# that a window or sound asked for says what is missing; before that, with
# no kit in it, the game the author published ("vxr --publicar") is played
# there as a player would (standalone_game.sh).
#
# Usage (as root): tests/install/fresh_debian.sh
#   KIT_FRESH_CACHE  scratch space kept between runs (default
#                    /var/cache/vxr-fresh-debian): the bootstrapped base as a
#                    tarball, downloaded .deb files, and a compiler cache when
#                    the host has none of its own.
#   KIT_FRESH_MIRROR the Debian archive (default http://deb.debian.org/debian).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cache=${KIT_FRESH_CACHE:-/var/cache/vxr-fresh-debian}
mirror=${KIT_FRESH_MIRROR:-http://deb.debian.org/debian}
suite=bookworm
# A base older than this is bootstrapped again, so the archive's point
# releases do not pile up as updates in every run.
max_base_age_days=30

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_debian.sh bootstraps and mounts: run it as root" >&2
  exit 1
fi
started=$(date +%s)
step() { echo "== $(( $(date +%s) - started ))s: $*"; }

mkdir -p "$cache/apt-archives/partial"
exec 9>"$cache/lock"
flock 9  # one run at a time shares the cache

work=$(mktemp -d /var/tmp/vxr-fresh-debian.XXXXXX)
mounted=()
# Every way out: what still runs inside a root is ended (by its id), then
# the mounts come off, innermost first, and the roots go.
cleanup() {
  local code=$? p root i
  set +e
  for root in "$work"/*/; do
    root=${root%/}
    for p in /proc/[0-9]*; do
      [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
    done
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}"
  done
  # Nothing may be removed through a mount that did not come off.
  if grep -q " $work/" /proc/self/mounts; then
    echo "fresh_debian.sh: mounts left under $work" >&2
  else
    rm -rf "$work"
  fi
  exit "$code"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# ---- The bootstrapped base, cached as a tarball ----
base="$cache/base-$suite-minbase.tar"
if [ -z "$(find "$base" -mtime -"$max_base_age_days" 2>/dev/null)" ]; then
  step "bootstrapping Debian 12 (minbase)"
  command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
  debootstrap --variant=minbase --include=git,ca-certificates,sudo "$suite" "$work/base" "$mirror" \
    > "$work/debootstrap.log" 2>&1 || { tail -n 30 "$work/debootstrap.log"; exit 1; }
  # The archive as an installed Debian 12 has it: updates and security.
  cat > "$work/base/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main
EOF
  rm -rf "$work/base/var/cache/apt/archives/"*.deb "$work/base/var/lib/apt/lists/"*
  tar -C "$work/base" -cf "$base.new" .
  mv "$base.new" "$base"
  rm -rf "$work/base"
fi

# A bind mount that passes no mount back: a shared /dev would otherwise
# carry the root's own /dev/shm onto the host's.
bind() {
  mount --bind "$1" "$2"
  mounted+=("$2")
  mount --make-private "$2"
}
# A root from the base with what the tests need of the host mounted in.
make_root() {
  local root=$1
  mkdir -p "$root"
  tar -C "$root" -xf "$base"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount -t sysfs sysfs "$root/sys" && mounted+=("$root/sys")
  bind /dev "$root/dev"
  bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm" && mounted+=("$root/dev/shm")
  # Downloads kept between runs (apt still chooses and verifies them).
  bind "$cache/apt-archives" "$root/var/cache/apt/archives"
}
# A login's environment, nothing of CI's. Waited for in the background, so
# a signal (CI's time limit, Ctrl-C) runs the cleanup at once rather than
# after the command.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-xterm}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" &
  wait $!
}

# ---- The README's commands, as root on the fresh machine ----
root="$work/full"
step "preparing $root"
make_root "$root"
# The compiler cache: the host's own when it has one (its objects are the
# same tree's), else one in the scratch space. Only the speed changes: the
# fresh machine installs ccache and everything else through the setup.
ccache_dir=$(ccache -k cache_dir 2>/dev/null || true)
[ -n "$ccache_dir" ] && [ -d "$ccache_dir" ] || ccache_dir="$cache/ccache"
mkdir -p "$ccache_dir" "$root/var/cache/kit-ccache"
bind "$ccache_dir" "$root/var/cache/kit-ccache"
git clone -q "$repo" "$root/root/vxr"
git -C "$root/root/vxr" log -1 --format='testing %h %s'
# dpkg gives the root's compiler the dates the host's has, so ccache (which
# knows a compiler by its size and date) takes the host's objects.
kit_env=(CCACHE_DIR=/var/cache/kit-ccache)

step "bash scripts/test.sh"
in_root "$root" "${kit_env[@]}" bash -c 'cd /root/vxr && bash scripts/test.sh' > "$work/test.log" 2>&1 ||
  { grep -E "tests passed|Failed|\(Failed\)|\(Timeout\)|Error" "$work/test.log" | tail -n 40;
    tail -n 60 "$work/test.log"; exit 1; }
grep -E "tests passed" "$work/test.log"

step "bash scripts/install.sh"
in_root "$root" "${kit_env[@]}" bash -c 'cd /root/vxr && bash scripts/install.sh' > "$work/install.log" 2>&1 ||
  { tail -n 40 "$work/install.log"; exit 1; }
tail -n 1 "$work/install.log"
cp "$root"/root/vxr/build/package/vxr_*.deb "$work/"

# An author: not root, in a directory of their own, the kit from PATH.
author_session='
set -eu
cd "$HOME"
vxr --new aventura
cd aventura
modo2 --changed && vxk --changed
[ -s ADV/R.XMP ] || { echo "nothing compiled into ADV"; exit 1; }
code=0
tester SOLUCION.REC /S > recorrido.txt || code=$?
[ $code -eq 0 ] || { tail -n 20 recorrido.txt; echo "tester SOLUCION.REC /S ended $code"; exit 1; }
echo "walkthrough played: $(wc -l < recorrido.txt) lines"
'
# The author publishes the game for players who have no kit.
publish_session='
set -eu
cd "$HOME/aventura"
vxr --publicar "$HOME/publicado"
ls "$HOME/publicado"
'
step "the installed kit as an author"
in_root "$root" useradd -m -s /bin/bash autor
in_root "$root" runuser -u autor -- env HOME=/home/autor bash -c "$author_session"
step "the author publishes the game"
in_root "$root" runuser -u autor -- env HOME=/home/autor bash -c "$publish_session"
cp "$root"/home/autor/publicado/aventura-linux.tar.gz "$work/"

# ---- A player's machine, then the package alone without recommendations ----
bare="$work/bare"
make_root "$bare"
in_root "$bare" useradd -m -s /bin/bash autor
# The published game where the kit is not: a fresh Debian 12 with nothing
# added, a player who is not root.
step "the published game on a second fresh root, without the kit"
cp "$work/aventura-linux.tar.gz" "$repo/tests/install/standalone_game.sh" "$bare/tmp/"
chmod a+r "$bare"/tmp/aventura-linux.tar.gz "$bare"/tmp/standalone_game.sh
in_root "$bare" runuser -u autor -- env HOME=/home/autor \
  bash /tmp/standalone_game.sh /tmp/aventura-linux.tar.gz
step "the package on the second root, without recommendations"
cp "$work"/vxr_*.deb "$bare/tmp/"
in_root "$bare" bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/vxr_*.deb' \
  > "$work/bare.log" 2>&1 || { tail -n 30 "$work/bare.log"; exit 1; }
if in_root "$bare" dpkg-query -W -f='${Status}' libsdl2-2.0-0 2>/dev/null | grep -q "install ok installed"; then
  echo "FAIL: the package pulled SDL2 in without its recommendations"
  exit 1
fi
in_root "$bare" runuser -u autor -- env HOME=/home/autor bash -c "$author_session"
# A window, and a sound, asked for without SDL2: one line that says so and
# how to install it, and the program goes on (here in no terminal at all).
sdl_check='
set -u
cd "$HOME/aventura"
fail=0
note="apt-get install libsdl2-2.0-0"
out=$(VXKIT_FRONTEND=window sonara 1 2>&1 </dev/null); code=$?
[ $code -lt 128 ] || { echo "FAIL: sonara in a window without SDL2 ended by signal $((code - 128))"; fail=1; }
grep -q "$note" <<<"$out" || { echo "FAIL: a window without SDL2 said: $out"; fail=1; }
[ "$(grep -c "$note" <<<"$out")" -eq 1 ] || { echo "FAIL: the note came more than once: $out"; fail=1; }
out=$(tester SOLUCION.REC /S 2>&1 >/dev/null </dev/null); code=$?
[ $code -eq 0 ] || { echo "FAIL: tester without SDL2 ended $code"; fail=1; }
[ $fail -eq 0 ] && echo "without SDL2: the text kit works and a window says what is missing"
exit $fail
'
in_root "$bare" runuser -u autor -- env HOME=/home/autor bash -c "$sdl_check"

step "done: the fresh Debian 12 passed"
