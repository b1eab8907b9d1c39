#!/usr/bin/env bash
# --help and --version of every program from a shell, in the language LANG asks.
# Usage: info_options.sh KITDIR VERSION PROGRAM...
set -u
kit=$1 version=$2
shift 2
fail=0
bad() { echo "FAIL: $*"; fail=1; }
# LC_ALL / LC_MESSAGES / LANG settings and the first word the help must start with.
cases=(
  "LANG=es_ES.UTF-8|Uso:"
  "LANG=en_US.UTF-8|Usage:"
  "LANG=C|Uso:"
  "LANG=|Uso:"
  "LANG=es_ES.UTF-8 LC_ALL=en_GB.UTF-8|Usage:"
  "LANG=en_US.UTF-8 LC_MESSAGES=es_AR.UTF-8|Uso:"
  "LANG=de_DE.UTF-8|Usage:"
)
for p in "$@"; do
  for c in "${cases[@]}"; do
    settings=${c%%|*} first=${c##*|}
    # shellcheck disable=SC2086
    out=$(env -u LC_ALL -u LC_MESSAGES -u LANG $settings "$kit/$p" --help </dev/null 2>&1)
    code=$?
    [ $code -eq 0 ] || bad "$p --help with '$settings' exited $code"
    [ "${out%%[[:space:]]*}" = "$first" ] || bad "$p --help with '$settings' began '${out:0:30}', not '$first'"
    grep -q -- "--version" <<<"$out" || bad "$p --help with '$settings' does not list --version"
  done
  out=$("$kit/$p" --version </dev/null 2>&1)
  code=$?
  [ $code -eq 0 ] || bad "$p --version exited $code"
  [ "$out" = "$p (VXR) $version" ] || bad "$p --version said '$out'"
  # A full standard output is a failure the author must see in the exit code.
  if [ -w /dev/full ]; then
    "$kit/$p" --help >/dev/full 2>/dev/null </dev/null
    [ $? -ne 0 ] || bad "$p --help into a full output exited 0"
  fi
done
[ $fail -eq 0 ] && echo "all passed"
exit $fail
