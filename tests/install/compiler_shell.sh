#!/usr/bin/env bash
# vxk from a shell: FILE:LINE: message on standard error, exit codes, --all,
# --changed, and no ERROR.TMP (that file belongs to the environment's protocol).
# Usage: compiler_shell.sh KITDIR
set -u
kit=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
"$kit/vxr" --new "$work/p" >/dev/null || { echo "FAIL: vxr --new"; exit 1; }
cd "$work/p" || exit 1
"$kit/vxk" --changed >/dev/null 2>"$work/err" || bad "the example does not compile: $(cat "$work/err")"

crlf() { printf '%s\r\n' "$@"; }
crlf '\TRASDESC' '' '-* *' '  nosuchcmd' '  done' >BADCMD.VXR
crlf 'addscore' >NOPARAM.MAC

# name | expected standard error (one line) | exit code
cases=(
  "BADCMD.VXR|BADCMD.VXR:4: Comando desconocido: nosuchcmd|1"
  "NOPARAM.MAC|NOPARAM.MAC:1: Falta parámetro requerido|1"
  "NOSUCH.VXR|NOSUCH.VXR: No se encuentra el fichero NOSUCH.VXR|1"
  "1.VXR||0"
  "--bogus|vxk: opción desconocida: --bogus (vxk --help)|2"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name want code <<<"$c"
  words=(--check "$name")
  [[ $name == --* ]] && words=("$name")
  out=$(LANG=es_ES.UTF-8 "$kit/vxk" "${words[@]}" 2>&1 >/dev/null)
  got=$?
  [ "$got" -eq "$code" ] || bad "$name: exit $got, not $code"
  [ "$out" = "$want" ] || bad "$name: said '$out', not '$want'"
done

# Three errors: one without --all, all three with it, the good file compiled.
rm -f ADV/1.XMP
"$kit/vxk" --check BADCMD.VXR NOPARAM.MAC NOSUCH.VXR 1.VXR 2>"$work/err"
[ $? -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] || bad "without --all: $(cat "$work/err")"
[ ! -e ADV/1.XMP ] || bad "without --all the run went on after the first error"
"$kit/vxk" --all BADCMD.VXR NOPARAM.MAC NOSUCH.VXR 1.VXR 2>"$work/err"
[ $? -eq 1 ] || bad "--all with errors exited 0"
[ "$(cut -d: -f1 "$work/err" | tr '\n' ' ')" = "BADCMD.VXR NOPARAM.MAC NOSUCH.VXR " ] ||
  bad "--all reported: $(cat "$work/err")"
[ -s ADV/1.XMP ] || bad "--all did not compile the good file after the errors"
[ ! -e ERROR.TMP ] || bad "a shell run left ERROR.TMP"

# --changed compiles what changed, then nothing until a source changes again.
rm -f BADCMD.VXR NOPARAM.MAC
"$kit/vxk" --changed 2>/dev/null
rm -f ADV/2.XMP ADV/3.XMP
cp 3.VXR 3.tmp && mv 3.tmp 3.VXR
"$kit/vxk" --changed 2>"$work/err" || bad "--changed failed: $(cat "$work/err")"
[ ! -e ADV/2.XMP ] || bad "--changed compiled an unchanged source"
[ -s ADV/3.XMP ] || bad "--changed missed a changed source"

# The definitions compiler the same way.
crlf '/0' 'uno' '/5' 'dos' >L.DEF
crlf '/0 linterna 99 zz' >O.DEF
"$kit/modo2" --check l O.DEF 2>"$work/err"
[ $? -eq 1 ] || bad "modo2 with an error did not exit 1"
[ "$(cat "$work/err")" = "L.DEF:3: Entrada fuera de orden: se esperaba /1" ] || bad "modo2 said: $(cat "$work/err")"
"$kit/modo2" --all L.DEF O.DEF M 2>"$work/err"
[ $? -eq 1 ] && [ "$(cut -d: -f1,2 "$work/err" | tr '\n' ' ')" = "L.DEF:3 O.DEF:1 " ] ||
  bad "modo2 --all said: $(cat "$work/err")"
"$kit/modo2" --check X.DEF 2>/dev/null
[ $? -eq 2 ] || bad "modo2 took X.DEF for a definitions file"
"$kit/modo2" --changed 2>/dev/null
[ $? -eq 1 ] || bad "modo2 --changed passed over the changed L.DEF"
[ ! -e ERROR.TMP ] || bad "a shell run of modo2 left ERROR.TMP"
[ $fail -eq 0 ] && echo "all passed"
exit $fail
