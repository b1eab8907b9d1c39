#!/usr/bin/env bash
# Sets the kit up (as scripts/setup.sh), lays out the example adventure in
# ./example (once) and starts the environment there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
kit="$PWD/build/kit"
if [ ! -x "$kit/vxr" ]; then
  echo "The kit is built in $kit:"
  ls "$kit"
  exit 0
fi
if [ ! -d example ]; then
  "$kit/vxr" --new example
fi
cd example
exec "$kit/vxr"
