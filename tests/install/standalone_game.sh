#!/usr/bin/env bash
# A published game played where the kit is not: the archive ("vxr
# --publicar") unpacked in a scratch directory, its folder made read-only,
# and the game played from a pipe with a bare environment (no VXKIT_
# settings, HOME in the scratch directory) from another directory.
#
# Usage: standalone_game.sh ARCHIVE [ORDERS [TEXT...]]
#   ORDERS  a file of input lines (default: an empty line, then "inventario")
#   TEXT    each must appear in what the game wrote
# Checks: exit status 0 at the end of input, nothing on standard error, no
# escape sequence, the bundled libraries used (ldd), the game's folder left
# as it was, saved games (if any) in $HOME/.local/share/NAME; and with the
# saves folder impossible to make, a message and the game still played.
# Needs: bash, tar, gzip, ldd (libc-bin), coreutils, findutils, diffutils.
set -u
archive=$(realpath "$1")
shift
orders=${1:-}
[ $# -gt 0 ] && shift
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

tar -xzf "$archive" -C "$scratch" || { echo "FAIL: $archive does not unpack"; exit 1; }
name=$(basename "$archive" -linux.tar.gz)
game="$scratch/$name"
[ -x "$game/$name" ] || { echo "FAIL: no program $name/$name in the archive"; exit 1; }
for f in LEEME.txt JUEGO.CFG ADV/R.XMP; do
  [ -f "$game/$f" ] || bad "no $f in the archive"
done

# Every library the runtime needs resolves, and the bundled ones from lib/.
deps=$(ldd "$game/$name" 2>&1)
if grep -q 'not found' <<<"$deps"; then bad "missing libraries: $(grep 'not found' <<<"$deps")"; fi
for lib in "$game"/lib/*.so*; do
  [ -e "$lib" ] || continue
  soname=$(basename "$lib")
  grep -q "$soname => $game/lib/$soname" <<<"$deps" || bad "$soname does not come from the game's lib/: $deps"
  ls "$game"/lib/LICENCIAS/*.txt >/dev/null 2>&1 || bad "no licences beside $soname"
done

input="$scratch/orders"
if [ -n "$orders" ]; then cp "$orders" "$input"; else printf '\ninventario\n' >"$input"; fi
chmod -R a-w "$game"
listing() { (cd "$game" && find . -printf '%p %s %m\n' | sort); }
before=$(listing)
mkdir -p "$scratch/home" "$scratch/elsewhere"
play() {  # extra environment settings as arguments
  (cd "$scratch/elsewhere" &&
   env -i PATH=/usr/bin:/bin HOME="$scratch/home" LANG=C.UTF-8 "$@" "$game/$name" \
     <"$input" >"$scratch/out" 2>"$scratch/err")
}
play
status=$?
[ $status -eq 0 ] || bad "exit status $status: $(cat "$scratch/err")"
[ -s "$scratch/err" ] && bad "standard error: $(cat "$scratch/err")"
[ -s "$scratch/out" ] || bad "the game wrote nothing"
grep -q $'\e' "$scratch/out" && bad "an escape sequence in the plain text"
for text in "$@"; do
  grep -qF -- "$text" "$scratch/out" || bad "'$text' not in the game's text"
done
[ -z "$(ls -A "$scratch/elsewhere")" ] || bad "the game wrote in the current directory: $(ls -A "$scratch/elsewhere")"
[ "$(listing)" = "$before" ] || bad "the game's folder changed: $(diff <(echo "$before") <(listing))"
if ls "$scratch/home/.local/share/$name"/*.SAV >/dev/null 2>&1 || [ -d "$scratch/home/.local/share/$name" ]; then
  [ "$(stat -c %a "$scratch/home/.local/share/$name")" = 700 ] || bad "the saves folder is open to others"
fi

# No place for saves: said once, and the game is played all the same.
play XDG_DATA_HOME=/dev/null/datos
status=$?
[ $status -eq 0 ] || bad "without a saves folder: exit status $status"
grep -q 'No se pueden guardar partidas' "$scratch/err" || bad "without a saves folder nothing is said: $(cat "$scratch/err")"
[ -s "$scratch/out" ] || bad "without a saves folder the game wrote nothing"

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else exit 1; fi
