#!/usr/bin/env bash
# Sets the kit up (as scripts/setup.sh) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
ctest --test-dir "${KIT_BUILD_DIR:-build}" --output-on-failure -j 2
