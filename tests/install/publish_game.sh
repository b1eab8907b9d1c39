#!/usr/bin/env bash
# "vxr --publicar DIR" on the example: refused before a compile, the
# archive named by JUEGO.CFG (written with defaults when missing, kept
# when the author wrote it), and the published game played without the
# kit by standalone_game.sh, saving and loading.
# Usage: publish_game.sh KITDIR
set -u
kit=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

"$kit/vxr" --new "$work/Mi-Juego" >/dev/null || { echo "FAIL: vxr --new"; exit 1; }
cd "$work/Mi-Juego" || exit 1

# Nothing compiled yet: a message, status 1, no archive.
err=$("$kit/vxr" --publicar "$work/out" 2>&1 >/dev/null)
[ $? -eq 1 ] || bad "published without a compiled game"
grep -q 'compile antes' <<<"$err" || bad "no reason given: $err"
[ -e "$work/out/mi-juego-linux.tar.gz" ] && bad "an archive without a game"

"$kit/vxk" --changed >/dev/null 2>&1 || bad "the example does not compile"
out=$("$kit/vxr" --publish "$work/out")
[ $? -eq 0 ] || bad "vxr --publish: $out"
[ -f "$work/out/mi-juego-linux.tar.gz" ] || bad "no mi-juego-linux.tar.gz: $out"
grep -q '^NOMBRE=mi-juego' JUEGO.CFG || bad "JUEGO.CFG not written with the defaults: $(cat JUEGO.CFG)"

# The author's own title and name.
printf 'TITULO=La casa del jard\xa1n\r\nNOMBRE=casa\r\n' >JUEGO.CFG
"$kit/vxr" --publicar "$work/out" >/dev/null || bad "second publication"
[ -f "$work/out/casa-linux.tar.gz" ] || bad "the archive does not take the name of JUEGO.CFG"
tar -xzOf "$work/out/casa-linux.tar.gz" casa/LEEME.txt | head -1 | grep -q '^La casa del jardín$' ||
  bad "LEEME.txt does not start with the title"

# The web page beside the archive: one index.html with the title and the
# game inside, and NAME-web.zip holding it; a kit without the web runtime
# says so in one line and still writes the archive.
if [ -f "$kit/WEB/tester.js" ]; then
  grep -q '<title>La casa del jardín</title>' "$work/out/index.html" || bad "index.html lacks the game's title"
  grep -q '"juego/ADV/R.XMP":' "$work/out/index.html" || bad "index.html lacks the game"
  [ "$(head -c 4 "$work/out/casa-web.zip" | od -An -tx1 | tr -d ' ')" = 504b0304 ] || bad "casa-web.zip is no zip"
  if command -v unzip >/dev/null; then
    unzip -tq "$work/out/casa-web.zip" >/dev/null || bad "unzip -t refuses casa-web.zip"
    unzip -p "$work/out/casa-web.zip" index.html | cmp -s - "$work/out/index.html" || bad "the zip's index.html differs"
  fi
else
  rm -f "$work/out/casa-linux.tar.gz"
  err=$("$kit/vxr" --publicar "$work/out" 2>&1 >/dev/null)
  [ $? -eq 0 ] || bad "a kit without the web runtime did not publish for Linux"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && grep -q 'WEB/tester.js' <<<"$err" || bad "the missing web runtime not said in one line: $err"
  [ -f "$work/out/casa-linux.tar.gz" ] || bad "no archive without the web runtime"
  [ -e "$work/out/index.html" ] && bad "a page without the web runtime"
fi

# An output directory that cannot be made: a message and status 1.
err=$("$kit/vxr" --publicar /dev/null/x 2>&1 >/dev/null)
[ $? -eq 1 ] && [ -n "$err" ] || bad "an impossible directory was not refused: $err"

printf '\ncoger llave\nguardar\npartida\ndejar llave\ncargar\npartida\ninventario\n' >"$work/orders"
bash "$here/standalone_game.sh" "$work/out/casa-linux.tar.gz" "$work/orders" \
  "[imagen 1]" "Coges una llave de hierro." "Partida guardada." "Partida cargada." "Llevas una llave de hierro." ||
  fail=1

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else exit 1; fi
