#!/usr/bin/env bash
# The help's tutorial "Tu primera aventura" (tutor*.txt, read in file order)
# done as its reader does it: each block written into the file its marker
# line names, each "$" line typed at the shell, in a scratch directory with
# the kit on PATH. Whatever the pages no longer match (the language, the
# compilers, the runtime, the example that `vxr --new` lays out) fails here.
#
# Page syntax the reader is told on the first page:
#   »» FILE, todo el fichero:        the indented lines below replace FILE
#   »» FILE, al final del fichero:   they are added at its end
#   "    " (4 blanks) code lines; the block ends at the first line without
#   "  $ command"                    a shell command (2 blanks, then "$ ")
# Usage: tutorial.sh KITDIR HELPDIR
set -u
export LC_ALL=C.UTF-8
kit=$(cd "$1" && pwd)
help=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

pages=("$help"/tutor*.txt)
[ -f "${pages[0]}" ] || { echo "FAIL: no tutorial page in $help"; exit 1; }

# The link text as the viewer looks it up: first 8 characters, a-z upper-cased.
link_topic() { echo "${1:0:8}" | tr 'a-z' 'A-Z'; }
topics_of() { head -n1 "$1" | sed 's/^@ *//' | tr 'a-z' 'A-Z'; }

# Reading order: each page's "Sigue con |X|" leads to the next file, and the
# first page numbers every other page in that order ("  3 |Mapa|").
toc=$(grep -oE '[0-9]+ \|[^|]*\|' "${pages[0]}" | sort -n | sed 's/^[0-9]* |\(.*\)|$/\1/')
mapfile -t toc_links <<<"$toc"
for ((i = 1; i < ${#pages[@]}; i++)); do
  page=$(basename "${pages[i]}")
  want=$(topics_of "${pages[i]}")
  listed=$(link_topic "${toc_links[i - 1]:-}")
  [[ " $want " == *" $listed "* ]] || bad "the first page lists |${toc_links[i - 1]:-}| in the place of $page"
  next=$(grep -oE '(Sigue con|Empieza por) [^|]*\|[^|]*\|' "${pages[i - 1]}" | sed 's/.*|\([^|]*\)|$/\1/')
  [[ " $want " == *" $(link_topic "$next") "* ]] ||
    bad "$(basename "${pages[i - 1]}") goes on to |$next|, not to $page ($want)"
done

# A written page wins over a command's page of the same topic: a step must
# not hide what Ctrl+F1 shows for a command.
commands="$help/../commands.tsv"
if [ -f "$commands" ]; then
  for page in "${pages[@]}"; do
    for topic in $(topics_of "$page"); do
      cut -f2 "$commands" | cut -c1-8 | tr 'a-z' 'A-Z' | grep -qx -- "$topic" &&
        bad "$(basename "$page"): its topic $topic is also a command's page"
    done
  done
fi

# The pages as one script of steps: W (write) / A (append) FILE BODY, or R
# (run) COMMAND, each with the page and line it comes from.
awk -v out="$work/steps" '
  function flush() { if (file != "") { if (lines == 0) { print where ": a block with no line" > "/dev/stderr"; bad = 1 }
                     print mode "\t" file "\t" where "\t" out "." n >> out; close(out "." n) } file = "" }
  FNR == 1 { flush(); page = FILENAME; sub(/.*\//, "", page) }
  { where = page ":" FNR }
  file != "" && /^    / { print substr($0, 5) >> (out "." n); lines++; next }
  { flush() }
  /^»»/ {
    if (match($0, /^»» [A-Z0-9_]+\.[A-Z]+, (todo el fichero|al final del fichero):$/) == 0) {
      print where ": a marker line the tutorial does not know: " $0 > "/dev/stderr"; bad = 1; next }
    split(substr($0, length("»» ") + 1), f, ","); file = f[1]; n++; lines = 0
    mode = index($0, "todo el fichero") ? "W" : "A"; first = FNR; next }
  /^  \$ / { print "R\t" substr($0, 5) "\t" where >> out }
  END { flush(); exit bad }
' "${pages[@]}" || bad "the pages do not read as blocks and commands"
[ -s "$work/steps" ] || { echo "FAIL: the tutorial has no step"; exit 1; }

# Play the steps. Commands run in this shell (a "cd" holds for the next
# ones); their output goes to a log, a compiler's warning is a fault.
mkdir "$work/reader" && cd "$work/reader" || exit 1
export PATH="$kit:$PATH"
declare -A written=()
last_run=""
while IFS=$'\t' read -r kind a b c; do
  case $kind in
    W | A)
      if [ "$kind" = A ] && [ -z "${written[$PWD/$a]:-}" ]; then
        bad "$b: adds to $a, which the tutorial has not written yet"
        continue
      fi
      if [ "$kind" = W ]; then cp "$c" "$a"; else cat "$c" >>"$a"; fi
      written[$PWD/$a]=1
      last_run=""
      ;;
    R)
      eval "$a" >"$work/log" 2>&1 </dev/null
      status=$?
      log=$(<"$work/log")
      [ $status -eq 0 ] || { bad "$b: '$a' ended with $status:"; echo "$log" | tail -n 25; break; }
      grep -q 'aviso:' <<<"$log" && bad "$b: '$a' warns: $(grep 'aviso:' <<<"$log")"
      if [[ $a == *tester* ]]; then
        last_run="$b: $(grep -o 'Recorrido cumplido.*' <<<"$log")"
        grep -q 'Recorrido cumplido' <<<"$log" || bad "$b: '$a' gave no verdict"
      fi
      ;;
  esac
done <"$work/steps"
# The database is the game's: no compiled process is left of a source the
# pages removed (the example's input process would still run every turn).
for xmp in ADV/*.XMP; do
  [ -e "$xmp" ] || continue
  name=$(basename "$xmp" .XMP)
  [ -f "$name.VXR" ] || bad "$xmp is left in the project, but not $name.VXR"
done
# The finished game is the one its walkthrough was played on.
[ $fail -eq 0 ] && [ -z "$last_run" ] && bad "the tutorial ends without playing its walkthrough"
[ $fail -eq 0 ] && echo "the tutorial builds and plays: $last_run"
exit $fail
