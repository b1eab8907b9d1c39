#!/usr/bin/env bash
# The published example in headless Chromium: the page made by `webpage` from
# the web build plays SOLUCION.REC typed as keys, from file:// and from a
# static server without special headers, and each time its transcript must
# equal the native `tester SOLUCION.REC /S` transcript.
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
  ls *.MAC | sed 's/$/\r/' > VXK.TMP; "$kit/vxk" "$(ls *.MAC | wc -l)" QTW >/dev/null
  ls *.VXR | sed 's/$/\r/' > VXK.TMP; "$kit/vxk" "$(ls *.VXR | wc -l)" QTW >/dev/null
  [ ! -e ERROR.TMP ] || { echo "the example does not compile"; exit 1; }
  rm -f VXK.TMP
  "$kit/tester" SOLUCION.REC /S > "$work/native.txt"
)
iconv -f CP850 -t UTF-8 "$work/EJEMPLO/SOLUCION.REC" > "$work/solucion.txt"
mkdir -p "$work/sitio"
build/tools/webpage build-web/kit/tester.js platform/frontends/web/page.html platform/frontends/web/page.js \
  "$kit" "$work/EJEMPLO" "La casa del jardín" "$work/sitio/index.html"

passed=0
failed=0
for how in file http; do
  flag=""
  [ "$how" = http ] && flag=--http
  shot=${KIT_WEB_SCREENSHOT_DIR:+$KIT_WEB_SCREENSHOT_DIR/example-$how.png}
  if node tests/web/play.js $flag "$work/sitio/index.html" "$work/solucion.txt" "$work/page-$how.txt" $shot &&
     cmp -s "$work/native.txt" "$work/page-$how.txt"; then
    echo "web page from $how: transcript equals the native one"
    passed=$((passed + 1))
  else
    echo "web page from $how: transcript differs from the native one"
    [ -f "$work/page-$how.txt" ] && diff "$work/native.txt" "$work/page-$how.txt" | head -n 40
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
