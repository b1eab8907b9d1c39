#!/usr/bin/env bash
# The published example in headless Chromium: the page made by `webpage` from
# the web build plays SOLUCION.REC typed as keys, from file:// and from a
# static server without special headers, and each time its transcript must
# equal the native `tester SOLUCION.REC /S` transcript; then its saved games
# through the browser's storage and the page's buttons.
# Needs the native build (scripts/test.sh); makes the web build itself
# (KIT_WEB=1 scripts/setup.sh) and installs Debian's chromium and, with npm,
# puppeteer-core under a cache directory outside the clone.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
cache=${KIT_WEB_CACHE:-/var/cache/vxkit-web}
export DEBIAN_FRONTEND=noninteractive

KIT_WEB=1 bash scripts/setup.sh
cmake --build build -j2 --target tester vxk example_project vxr_con normal_font webpage >/dev/null

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed'; then
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends chromium >/dev/null
fi
mkdir -p "$cache/node"
if [ ! -d "$cache/node/node_modules/puppeteer-core" ]; then
  npm install --no-audit --no-fund --prefix "$cache/node" puppeteer-core@24 >/dev/null
fi
export NODE_PATH="$cache/node/node_modules"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kit="$root/build/kit"
cp -r "$kit/EXAMPLE" "$work/EJEMPLO"
cp "$kit/ADV/VXR.CON" "$work/EJEMPLO/ADV/"
(
  cd "$work/EJEMPLO"
  "$kit/modo2" --changed >/dev/null && "$kit/vxk" --changed >/dev/null ||
    { echo "the example does not compile"; exit 1; }
  "$kit/tester" SOLUCION.REC /S > "$work/native.txt"
)
# A walkthrough is UTF-8 or, where it is not valid UTF-8, code page 850.
if iconv -f UTF-8 -t UTF-8 "$work/EJEMPLO/SOLUCION.REC" > "$work/solucion.txt" 2>/dev/null; then :; else
  iconv -f CP850 -t UTF-8 "$work/EJEMPLO/SOLUCION.REC" > "$work/solucion.txt"
fi
mkdir -p "$work/sitio"
build/tools/webpage build-web/kit/tester.js platform/frontends/web/page.html platform/frontends/web/page.js \
  "$kit" "$work/EJEMPLO" "La casa del jardín" "$work/sitio/index.html"

# With text alone the game wraps at the text screen's 80 columns, as /S
# does: the transcripts must be the same bytes. With pictures its windows
# have the 40 cells of mode 13h: the same text, wrapped at other places.
# Both are played unless KIT_WEB_MODES names one.
modes=${KIT_WEB_MODES:-texto imagenes}
passed=0
failed=0
for how in file http; do
  for mode in $modes; do
    flags=""
    [ "$how" = http ] && flags="--http"
    [ "$mode" = texto ] && flags="$flags --texto"
    shot=${KIT_WEB_SCREENSHOT_DIR:+$KIT_WEB_SCREENSHOT_DIR/example-$how-$mode.png}
    out="$work/page-$how-$mode.txt"
    ok=0
    if node tests/web/play.js $flags "$work/sitio/index.html" "$work/solucion.txt" "$out" $shot; then
      if [ "$mode" = texto ]; then
        cmp -s "$work/native.txt" "$out" && ok=1
      else
        [ "$(tr -s '[:space:]' ' ' < "$work/native.txt")" = "$(tr -s '[:space:]' ' ' < "$out")" ] && ok=1
      fi
    fi
    if [ $ok = 1 ]; then
      echo "web page, $how, $mode: the transcript is the native one"
      passed=$((passed + 1))
    else
      echo "web page, $how, $mode: the transcript differs from the native one"
      [ -f "$out" ] && diff "$work/native.txt" "$out" | head -n 40
      failed=$((failed + 1))
    fi
  done
done
# Saved games: kept by the browser over a reload, downloaded and loaded
# back from the file (tests/web/saves.js).
if node tests/web/saves.js "$work/sitio/index.html"; then
  echo "web page: saved games kept, downloaded and loaded from a file"
  passed=$((passed + 1))
else
  echo "web page: saved games"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
