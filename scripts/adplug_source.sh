#!/usr/bin/env bash
# Unpacks Debian's adplug source package (the Nuked OPL engine that the web
# build compiles for its FM chip) under a cache directory outside the clone
# and prints the unpacked directory. The deb-src list is our own, made from
# the first archive this machine's apt already uses, and passed through
# apt's options: the system's sources are never edited.
set -euo pipefail
cache=${KIT_WEB_CACHE:-/var/cache/vxkit-web}
found=$(ls -d "$cache"/adplug/adplug-*/ 2>/dev/null | head -n 1 || true)
if [ -n "$found" ] && [ -f "$found/src/nukedopl.c" ]; then
  echo "${found%/}"
  exit 0
fi
mkdir -p "$cache/apt/lists/partial" "$cache/adplug"
list="$cache/apt/sources.list"
: > "$list"
# One-line lists: their "deb" lines as "deb-src".
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^deb\s/deb-src /p' "$f" >> "$list"
done
# deb822 lists: each stanza of Types deb as deb-src lines.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk '
    function flush() {
      if (deb && uris != "" && suites != "") {
        n = split(uris, u, " "); m = split(suites, s, " ")
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
          printf "deb-src%s %s %s %s\n", (key != "" ? " [signed-by=" key "]" : ""), u[i], s[j], comps
      }
      deb = 0; uris = ""; suites = ""; comps = ""; key = ""
    }
    /^[ \t]*$/ { flush(); next }
    /^Types:/ { deb = ($0 ~ /[ \t]deb([ \t]|$)/) }
    /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
    /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); key = $0 }
    END { flush() }' "$f" >> "$list"
done
if [ ! -s "$list" ]; then
  echo "no apt archive to take adplug's source from" >&2
  exit 1
fi
apt_own=(-o Dir::Etc::SourceList="$list" -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$cache/apt/lists")
apt-get -qq "${apt_own[@]}" update >&2
(cd "$cache/adplug" && apt-get -qq "${apt_own[@]}" source adplug >&2)
found=$(ls -d "$cache"/adplug/adplug-*/ | head -n 1)
echo "${found%/}"
