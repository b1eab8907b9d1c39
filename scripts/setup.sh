#!/usr/bin/env bash
# Installs what the kit needs from Debian (only what is missing), then
# configures and builds it in ./build. Safe to run again: fast when nothing
# changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libadplug-dev liburing-dev zlib1g-dev ccache tmux groff-base xvfb x11-apps xdotool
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

# The web build (KIT_WEB=1): Debian's emscripten, the FM chip's source from
# Debian's adplug source package, and the runtime for the page in
# ./build-web (runtime/web.cmake, platform/frontends/web/README.md).
if [ "${KIT_WEB:-0}" = 1 ]; then
  if ! dpkg-query -W -f='${Status}' emscripten 2>/dev/null | grep -q 'install ok installed'; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends emscripten dpkg-dev
  fi
  # emcc runs its tools on node; a node from outside Debian finds Debian's
  # node modules only through NODE_PATH.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  web=${KIT_WEB_BUILD_DIR:-build-web}
  if [ ! -f "$web/build.ninja" ]; then
    # Emscripten's toolchain looks for programs in its own root only: ccache
    # is named, so a fresh clone's web build comes from the cache too.
    emcmake cmake -S . -B "$web" -G Ninja -DKIT_WEB=ON -DCMAKE_BUILD_TYPE=Release \
      -DKIT_CCACHE_PROGRAM="$(command -v ccache || true)" \
      -DKIT_WEB_ADPLUG_SOURCE="$(bash scripts/adplug_source.sh)"
  fi
  cmake --build "$web" -j2 --target tester
fi
