#!/usr/bin/env bash
# Builds the kit's Debian package and installs it (programs on PATH, manual
# pages, completion). Remove it with: apt-get remove vxr
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${KIT_BUILD_DIR:-build}
rm -rf "$build/package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
deb=$(ls "$PWD/$build"/package/vxr_*.deb)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --reinstall "$deb"
echo "installed $(basename "$deb")"
