#!/usr/bin/env bash
# Remakes data/fonts/normal_font.txt from Debian's console fonts (package
# console-setup-linux): double box lines and the VGA symbols come from
# FullCyrSlav-VGA16, the rest from Uni2-VGA16 and FullGreek-VGA16.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../../.."
fonts=${1:-/usr/share/consolefonts}  # or where the package was unpacked
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in FullCyrSlav-VGA16 Uni2-VGA16 FullGreek-VGA16; do
  zcat "$fonts/$f.psf.gz" > "$work/$f.psf"
done
g++ -std=c++20 -O1 -I"$root/platform/include" "$here/psf_to_text.cpp" \
  "$root/platform/src/cp850.cpp" -o "$work/psf_to_text"
"$work/psf_to_text" "$here/../normal_font.txt" \
  "$work/FullCyrSlav-VGA16.psf" "$work/Uni2-VGA16.psf" "$work/FullGreek-VGA16.psf"
