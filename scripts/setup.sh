#!/usr/bin/env bash
# Installs what the kit needs from Debian (only what is missing), then
# configures and builds it in ./build. Safe to run again: fast when nothing
# changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libadplug-dev liburing-dev ccache tmux groff-base xvfb x11-apps xdotool
          file)
# shellcheck disable=SC2206
packages+=(${KIT_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  [ -n "$p" ] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

build=${KIT_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja ${KIT_CMAKE_ARGS:-}
fi
cmake --build "$build"
