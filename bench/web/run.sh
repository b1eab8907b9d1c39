#!/usr/bin/env bash
# The web build's numbers beside the native ones:
#   bash bench/web/run.sh [BUILD] [WEB_BUILD]
# the interpreter's loop (millions of adventure instructions per second)
# natively, in wasm with Asyncify (as the page runs it) and without; the
# runtime's script and a published example page, raw and gzipped; the time
# from opening the page to its first screen and from an order to its answer.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
web=${2:-build-web}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --build "$build" -j2 --target tester vxk example_project vxr_con normal_font webpage bench_runtime >/dev/null
cmake --build "$web" -j2 --target tester bench_loop_web_asyncify bench_loop_web_plain >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/kit/EXAMPLE" "$work/p"
cp "$build/kit/ADV/VXR.CON" "$work/p/ADV/"
printf -- '-* *\r\n let 101 0\r\n label b\r\n let 100 0\r\n label a\r\n let 102 7\r\n plus 100 1\r\n jlt a 100 250\r\n plus 101 1\r\n jlt b 101 250\r\n done\r\n' > "$work/p/200.VXR"
kit=$(cd "$build/kit" && pwd)
(
  cd "$work/p"
  ls *.MAC | sed 's/$/\r/' > VXK.TMP; "$kit/vxk" "$(ls *.MAC | wc -l)" QTW >/dev/null
  ls *.VXR | sed 's/$/\r/' > VXK.TMP; "$kit/vxk" "$(ls *.VXR | wc -l)" QTW >/dev/null
  [ ! -e ERROR.TMP ] || { echo "the bench project does not compile"; exit 1; }
)
echo "native:"
"$build/bench/bench_runtime" --no-callgrind | grep "let/plus/jlt"
for v in asyncify plain; do
  echo "wasm, $v:"
  node --no-experimental-fetch "$web/bench/bench_loop_web_$v.js" "$work/p"
done
"$build/tools/webpage" "$web/kit/tester.js" platform/frontends/web/page.html platform/frontends/web/page.js \
  "$build/kit" "$work/p" "La casa del jardín" "$work/index.html"
for f in "$web/kit/tester.js" "$work/index.html"; do
  echo "$(basename "$f"): $(stat -c %s "$f") bytes, $(gzip -9 -c "$f" | wc -c) gzipped"
done
# What the player waits for, in headless Chromium (installed by tests/web/run.sh).
cache=${KIT_WEB_CACHE:-/var/cache/vxkit-web}
if [ -x /usr/bin/chromium ] && [ -d "$cache/node/node_modules/puppeteer-core" ]; then
  NODE_PATH="$cache/node/node_modules" node bench/web/latency.js "$work/index.html" "mirar"
else
  echo "latency: not measured (no chromium or puppeteer-core: run tests/web/run.sh once)"
fi
