#!/usr/bin/env bash
# cmake --install into a scratch prefix: the file list, then the installed
# programs used as an author would from another directory.
# Usage: install_tree.sh BUILDDIR EXPECTED_FILE_LIST
set -u
build=$1 expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
prefix="$work/some prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
# A build without the web runtime (no KIT_WEB=1 build beside it) installs
# the page's files without tester.js.
grep -vx 'lib/vxr/WEB/tester.js' "$expected" >"$work/expected"
[ -f "$build/kit/WEB/tester.js" ] && cp "$expected" "$work/expected"
diff -u "$work/expected" "$work/files" || bad "installed files differ from the list"
for link in "$prefix"/bin/*; do
  [ -L "$link" ] && [ -x "$link" ] || bad "$link is not a working link"
done
# The installed kit lays out a project and compiles it with its own programs
# (they find their data from where they run, not from the build tree).
PATH="$prefix/bin:/usr/bin:/bin" bash "$(dirname "$0")/use_kit.sh" || fail=1
[ $fail -eq 0 ] && echo "all passed"
exit $fail
