#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 600) from a copy of its
# seeds, under the sanitizer build, and prints each one's final coverage.
# Usage: fuzz/run-all.sh [SECONDS] [TARGET-PATTERN]
#   KIT_FUZZ_BUILD  build directory configured with -DKIT_FUZZ=ON (build-san)
#   KIT_FUZZ_KEEP   a directory to keep each target's grown corpus in
# Exit code 1 when any target found a crash (its reproducer is named).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
pattern=${2:-}
build=${KIT_FUZZ_BUILD:-build-san}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if ! ls "$build"/fuzz/fuzz_* >/dev/null 2>&1; then
  echo "no fuzz targets in $build/fuzz: configure it with -DKIT_FUZZ=ON (see .ci/run)" >&2
  exit 2
fi
failed=0
printf '%-28s %8s %8s %10s %s\n' target cov ft execs result
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  [[ -n "$pattern" && "$name" != *$pattern* ]] && continue
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  log=$(mktemp)
  artifacts=$(mktemp -d)
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
    -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1
  rc=$?
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
  if [ $rc -eq 0 ]; then
    result=clean
  else
    failed=1
    keep="fuzz-crash-$name"
    mkdir -p "$keep" && cp "$artifacts"/* "$keep"/ 2>/dev/null
    cp "$log" "$keep/log"
    result="FAILED (exit $rc; inputs and log in $keep/)"
  fi
  printf '%-28s %8s %8s %10s %s\n' "$name" "${cov:--}" "${ft:--}" "${execs:--}" "$result"
  if [ -n "${KIT_FUZZ_KEEP:-}" ]; then
    mkdir -p "$KIT_FUZZ_KEEP/${name#fuzz_}" && cp -r "$work"/. "$KIT_FUZZ_KEEP/${name#fuzz_}/"
  fi
  rm -rf "$work" "$log" "$artifacts"
done
exit $failed
