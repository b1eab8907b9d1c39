#!/usr/bin/env bash
# The Debian package as cpack makes it from a build: its files (the install
# tree under /usr), its control fields, its documents, and the hardening of
# its programs.
# Usage: package.sh BUILDDIR SOURCEDIR VERSION HARDENED(ON|OFF)
set -u
build=$1 src=$2 version=$3 hardened=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/out/vxr_*.deb 2>/dev/null)
[ -f "$deb" ] || { echo "FAIL: cpack made no vxr_*.deb"; ls -R "$work/out"; exit 1; }
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "vxr_${version}_$arch.deb" ] || bad "the package is named $(basename "$deb")"

# The files: what cmake --install lays out, under /usr.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/files"
# The runtime built for the web is in the package when the build has it
# (scripts/install.sh makes sure it does).
grep -vx 'lib/vxr/WEB/tester.js' "$src/tests/install/installed_files.txt" >"$work/expected"
[ -f "$build/kit/WEB/tester.js" ] && cp "$src/tests/install/installed_files.txt" "$work/expected"
diff -u "$work/expected" "$work/files" || bad "the package's files differ from installed_files.txt"

# Control fields: field | a test of its value (= exact, ~ contains, ! lacks).
maintainer=$(grep -m1 '^ -- ' "$src/CHANGELOG" | sed 's/^ -- \(.*>\)  .*/\1/')
checks=(
  "Package|=vxr"
  "Version|=$version"
  "Architecture|=$arch"
  "Section|=devel"
  "Priority|=optional"
  "Maintainer|=$maintainer"
  # SDL2 is opened at run time: recommended, never a dependency.
  "Recommends|~libsdl2-2.0-0"
  "Recommends|~bash-completion"
  "Depends|!libsdl2"
  "Depends|~libadplug"
  "Depends|~liburing2"
  "Depends|~libstdc++6"
  "Depends|~libc6"
)
for c in "${checks[@]}"; do
  field=${c%%|*} test=${c#*|}
  value=$(dpkg-deb -f "$deb" "$field")
  case $test in
    =*) [ "$value" = "${test:1}" ] || bad "$field is '$value', not '${test:1}'" ;;
    ~*) [[ $value == *"${test:1}"* ]] || bad "$field '$value' lacks ${test:1}" ;;
    !*) [[ $value != *"${test:1}"* ]] || bad "$field '$value' names ${test:1}" ;;
  esac
done
# The maintainer's mail host is a real domain name, not a machine's.
[[ $maintainer =~ @[a-z0-9-]+(\.[a-z0-9-]+)+\>$ ]] || bad "maintainer '$maintainer' has no domain"

# The documents: the licence and the changelog as they are in the tree.
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
doc="$work/root/usr/share/doc/vxr"
cmp -s "$doc/copyright" "$src/packaging/copyright" || bad "copyright is not packaging/copyright"
gzip -dc "$doc/changelog.gz" | cmp -s - "$src/CHANGELOG" || bad "changelog.gz is not CHANGELOG"
grep -q "^License: MIT$" "$doc/copyright" || bad "copyright names no MIT licence"
grep -q "^ -- $maintainer  " "$src/CHANGELOG" || bad "the changelog's last entry is not the maintainer's"
[ "$(sed -n '1s/^vxr (\([^)]*\)).*/\1/p' "$src/CHANGELOG")" = "$version" ] || bad "the changelog's last entry is not $version"

# Hardening: every program position-independent, its relocations read-only
# and bound at start.
if [ "$hardened" = ON ]; then
  for exe in "$work"/root/usr/lib/vxr/*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    name=$(basename "$exe")
    readelf -h "$exe" | grep -q 'Type:.*DYN' || bad "$name is not position-independent"
    readelf -l "$exe" | grep -q GNU_RELRO || bad "$name has no read-only relocations"
    # DT_FLAGS BIND_NOW, or DT_BIND_NOW where the program keeps DT_RPATH
    # (the runtime: --disable-new-dtags), with FLAGS_1 NOW either way.
    readelf -d "$exe" | grep -qE 'FLAGS.*BIND_NOW|\(BIND_NOW\)' || bad "$name is not bound at start"
    readelf -d "$exe" | grep -qE 'FLAGS_1.*\bNOW\b' || bad "$name is not bound at start (FLAGS_1)"
  done
  # The compile-time part, seen where it must show: the large programs call
  # the stack protector's check and glibc's fortified functions.
  for name in vxr vxk edvxr tester; do
    syms=$(readelf --dyn-syms -W "$work/root/usr/lib/vxr/$name")
    grep -q '__stack_chk_fail' <<<"$syms" || bad "$name has no stack protector"
    grep -qE '__[a-z_]+_chk@' <<<"$syms" || bad "$name calls no fortified function"
  done
fi
[ $fail -eq 0 ] && echo "all passed"
exit $fail
