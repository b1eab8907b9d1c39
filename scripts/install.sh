#!/usr/bin/env bash
# Builds the kit's Debian package and installs it (programs on PATH, manual
# pages, completion). Remove it with: apt-get remove vxr
set -euo pipefail
cd "$(dirname "$0")/.."
# The package carries the runtime built for the web, so that an installed
# kit publishes web pages with no compiler: the web build comes first
# (Debian's emscripten is installed for it), then the kit's WEB directory
# takes its tester.js.
KIT_WEB=1 bash scripts/setup.sh
build=${KIT_BUILD_DIR:-build}
cmake --build "$build" --target web_parts
[ -f "$build/kit/WEB/tester.js" ] || { echo "the web runtime was not built"; exit 1; }
rm -rf "$build/package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
deb=$(ls "$PWD/$build"/package/vxr_*.deb)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --reinstall "$deb"
echo "installed $(basename "$deb")"
