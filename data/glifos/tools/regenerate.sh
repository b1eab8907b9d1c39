#!/usr/bin/env bash
# Remakes data/glifos/interface_font.txt from the 5x8 fixed font of Debian's
# xfonts-base (converted with pcf2bdf).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fonts=${1:-/usr/share/fonts/X11/misc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pcf2bdf -o "$work/5x8.bdf" "$fonts/5x8.pcf.gz"
python3 "$here/bdf_to_text.py" "$work/5x8.bdf" "$here/../interface_font.txt"
