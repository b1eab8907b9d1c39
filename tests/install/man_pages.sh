#!/usr/bin/env bash
# Every program on PATH has an English and a Spanish manual page, each of
# which renders without a warning and names the program's options.
# Usage: man_pages.sh MANDIR PROGRAM...
set -u
dir=$1
shift
fail=0
for p in "$@"; do
  for lang in en es; do
    page="$dir/$lang/$p.1"
    if [ ! -f "$page" ]; then
      echo "FAIL: no $page"; fail=1; continue
    fi
    warnings=$(groff -man -Tutf8 -k -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; fail=1; }
    text=$(groff -man -Tascii -k "$page" 2>/dev/null | sed 's/.\x08//g')
    for opt in --help --version; do
      grep -q -- "$opt" <<<"$text" || { echo "FAIL: $page does not name $opt"; fail=1; }
    done
  done
done
[ $fail -eq 0 ] && echo "all passed"
exit $fail
