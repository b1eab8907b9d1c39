#!/usr/bin/env bash
# Every program on PATH has an English and a Spanish manual page, each of
# which renders without a warning, names the program's options, and carries
# the date and version of the changelog's last entry.
# Usage: man_pages.sh MANDIR CHANGELOG PROGRAM...
set -u
dir=$1 changelog=$2
shift 2
fail=0
# "vxr (1.0.0) ..." and " -- NAME <MAIL>  Sun, 13 Dec 2026 12:00:00 +0000"
version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$changelog")
released=$(grep -m1 '^ -- ' "$changelog" | sed 's/.*>  //')
date=$(date -u -d "$released" +%F) || { echo "FAIL: no date in $changelog"; exit 1; }
for p in "$@"; do
  for lang in en es; do
    page="$dir/$lang/$p.1"
    if [ ! -f "$page" ]; then
      echo "FAIL: no $page"; fail=1; continue
    fi
    th=$(grep -m1 '^\.TH ' "$page")
    want=".TH ${p^^} 1 \"$date\" \"VXR $version\""
    [ "${th:0:${#want}}" = "$want" ] || { echo "FAIL: $page: '$th', not '$want ...'"; fail=1; }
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
