#!/usr/bin/env bash
# The bash completion of the kit's programs on a table of command lines in a
# scratch directory holding files of every kind, in both cases.
# Usage: completion.sh COMPLETION_FILE
set -u
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p ADV sub
touch FOTO.PCX foto2.pcx nota.txt Alps.FNT 1.VXR r.vxr PUNTO.MAC L.DEF o.def \
      gato.voc GATO.SFX tema.DAT SOLUCION.REC otra.rec ADV/1.SBM ADV/intro.sbm ADV/TITULO.FNT ADV/x.txt
# shellcheck source=/dev/null
source "$script"
fail=0
# command line (the last word is being completed) | expected, sorted
cases=(
  "tesela |ADV/ FOTO.PCX foto2.pcx sub/"
  "tesela f|FOTO.PCX foto2.pcx"
  "velado F|FOTO.PCX foto2.pcx"
  "vxk |1.VXR ADV/ PUNTO.MAC r.vxr sub/"
  "vxk --check |1.VXR ADV/ PUNTO.MAC r.vxr sub/"
  "vxk --|--all --changed --check --help --version"
  "modo2 |ADV/ L.DEF o.def sub/"
  "fuenconv |ADV/ Alps.FNT sub/"
  "ruidos |ADV/ gato.voc sub/"
  "ruidos gato.voc |ADV/ GATO.SFX sub/"
  "melotra |ADV/ sub/ tema.DAT"
  "sonara |1 intro"
  "sonara I|intro"
  "glifos |TITULO"
  "vxr --|--help --new --version"
  "vxr --new |ADV sub"
  "pautas --v|--version"
  "tester |/S ADV/ QTW SOLUCION.REC WTQ otra.rec sub/"
  "tester s|SOLUCION.REC sub/"
  "tester SOLUCION.REC q|QTW"
  "tester --|--help --version"
)
for c in "${cases[@]}"; do
  line=${c%%|*} want=${c#*|}
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vxr_kit "${COMP_WORDS[0]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  got=${got% }
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' completed to '$got', not '$want'"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "all passed"
exit $fail
