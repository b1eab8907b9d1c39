#!/usr/bin/env bash
# Uses the kit found on PATH as an author would, in a scratch directory:
# lays out a new project and compiles its definitions, macros and processes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
cd "$work" || exit 1
vxr --new proj >/dev/null || bad "vxr --new failed"
cd proj || exit 1
for f in 1.VXR L.DEF ADV/VXR.CON ADV/SBLASTER.DRV NORMAL.FNT; do
  [ -f "$f" ] || bad "vxr --new left no $f"
done
for def in ?.DEF; do
  modo2 "${def%.DEF}" >/dev/null || bad "modo2 ${def%.DEF} failed"
done
[ -s ADV/L.DAT ] || bad "modo2 wrote no ADV/L.DAT"
# Every source of a new project is new, so --changed compiles them all.
before=$(ls ADV | wc -l)
vxk --changed || bad "vxk --changed failed"
[ "$(ls ADV | wc -l)" -gt "$before" ] || bad "vxk wrote nothing in ADV"
vxk --check 1.VXR || bad "vxk --check 1.VXR failed"
# The installed kit publishes the game with the runtime it ships, and the
# game plays from the archive alone.
vxr --publicar "$work/pub" >/dev/null || bad "vxr --publicar failed"
[ -s "$work/pub/proj-linux.tar.gz" ] || bad "vxr --publicar wrote no proj-linux.tar.gz"
if [ -f "$here/standalone_game.sh" ]; then
  bash "$here/standalone_game.sh" "$work/pub/proj-linux.tar.gz" >/dev/null ||
    bad "the published game does not play: $(bash "$here/standalone_game.sh" "$work/pub/proj-linux.tar.gz")"
fi
[ $fail -eq 0 ] && echo "the kit on PATH works"
exit $fail
