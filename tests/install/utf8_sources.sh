#!/usr/bin/env bash
# Sources in UTF-8: the example in both encodings compiles to the same bytes,
# and a character with no code page 850 form is refused at its line and column.
# Usage: utf8_sources.sh KITDIR
set -u
kit=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
"$kit/vxr" --new "$work/cp850" >/dev/null || { echo "FAIL: vxr --new"; exit 1; }
cp -r "$work/cp850" "$work/utf8"
cd "$work/utf8" || exit 1
converted=0
for f in *.VXR *.MAC *.DEF C.DAT; do
  iconv -f CP850 -t UTF-8 "$f" >"$f.new" && mv "$f.new" "$f" || bad "iconv $f"
  cmp -s "$f" "../cp850/$f" || converted=$((converted + 1))
done
[ $converted -gt 0 ] || bad "no source of the example has a letter beyond ASCII"
# One with a byte order mark, as some editors write it.
printf '\xEF\xBB\xBF' | cat - R.VXR >R.new && mv R.new R.VXR
for dir in cp850 utf8; do
  (cd "$work/$dir" && "$kit/modo2" --changed && "$kit/vxk" --changed) || bad "$dir does not compile"
done
# Line maps (*.LIN) record the source's own bytes, which differ by encoding.
diff -r -x '*.LIN' "$work/cp850/ADV" "$work/utf8/ADV" >/dev/null || bad "the two encodings compiled to different bytes"
[ -f "$work/utf8/ADV/R.LIN" ] || bad "no line map beside R.XMP"

# file | its text (printf escapes) | the error expected on standard error
cases=(
  'FLECHA.VXR|\\X\r\n\r\n-* *\r\n  mes→ 1\r\n|FLECHA.VXR:4: Carácter sin forma en la página de códigos 850, columna 6'
  'PRIMERA.MAC|€ macro\r\n|PRIMERA.MAC:1: Carácter sin forma en la página de códigos 850, columna 1'
  'LARGA.VXR|\\X\r\nñ 日\r\n|LARGA.VXR:3002: Carácter sin forma en la página de códigos 850, columna 3'
)
for c in "${cases[@]}"; do
  IFS='|' read -r name text want <<<"$c"
  # LARGA.VXR meets its first letter beyond ASCII past the first read block,
  # with a block end inside a line.
  [ "$name" = LARGA.VXR ] && for i in $(seq 3000); do printf ';%028d\r\n' "$i"; done >"$name"
  [ "$name" = LARGA.VXR ] || : >"$name"
  # shellcheck disable=SC2059
  printf "$text" >>"$name"
  out=$("$kit/vxk" --check "$name" 2>&1 >/dev/null)
  [ $? -eq 1 ] || bad "$name: not refused"
  [ "$out" = "$want" ] || bad "$name: said '$out', not '$want'"
  [ -f "$name" ] || bad "$name was removed"
done
# The definitions compiler refuses one too, at its line.
crlf() { printf '%s\r\n' "$@"; }
crlf '/0' 'Un cuarto → oscuro.' >L.DEF
out=$("$kit/modo2" --check L.DEF 2>&1 >/dev/null)
[[ $out == "L.DEF:2: Carácter sin forma en la página de códigos 850"* ]] || bad "modo2 said '$out'"
[ $fail -eq 0 ] && echo "all passed"
exit $fail
