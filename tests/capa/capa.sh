#!/usr/bin/env bash
# «La capa de la oscuridad», the three-room comparison game, written as an
# author writes it: a project laid out by `vxr --new`, the example's sources
# replaced by the game's (proyecto/), compiled from the shell, and its two
# walkthroughs played with /S: GANAR.REC reads the message intact, PERDER.REC
# tramples it in the dark first. A compiler warning is a fault.
# Usage: capa.sh KITDIR FIXTUREDIR
set -u
kit=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
export PATH="$kit:$PATH"

vxr --new "$work/capa" >/dev/null || { echo "FAIL: vxr --new"; exit 1; }
cd "$work/capa" || exit 1
# The example's sources go; the kit's system messages (S.DEF) stay.
rm -f ./*.VXR ./*.MAC V.DEF L.DEF O.DEF M.DEF C.DAT SOLUCION.REC
cp "$src"/* .
if ! modo2 --changed >"$work/log" 2>&1 || ! vxk --changed >>"$work/log" 2>&1; then
  bad "the game does not compile:"; cat "$work/log"; exit 1
fi
grep -q 'aviso:' "$work/log" && bad "the compilers warn: $(grep 'aviso:' "$work/log")"

for rec in GANAR.REC PERDER.REC; do
  if tester "$rec" /S >"$work/out" 2>"$work/err" </dev/null; then
    grep -q 'Recorrido cumplido' "$work/err" || bad "$rec: no verdict on standard error"
  else
    bad "$rec:"; tail -n 6 "$work/out"; cat "$work/err"
  fi
  # Both walkthroughs play the game to its end.
  grep -q '¿Otra vez?' "$work/out" || bad "$rec does not reach the end of the game"
done
[ $fail -eq 0 ] && echo "both walkthroughs of the game pass"
exit $fail
