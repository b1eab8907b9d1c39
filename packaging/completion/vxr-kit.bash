# bash completion for the VXR kit's programs: their options and the kinds
# of file each takes (extensions matched without regard to case, as the
# programs find names).

# Files starting with the current word whose extension is one of $@, and
# directories, all without regard to case.
_vxr_kit_files() {
  local cur=$1 f e
  shift
  local IFS=$'\n' restore
  restore=$(shopt -p nocaseglob)
  shopt -s nocaseglob
  local found=($(compgen -G "$cur*"))
  eval "$restore"
  for f in "${found[@]}"; do
    if [[ -d $f ]]; then
      COMPREPLY+=("$f/")
      compopt -o nospace 2>/dev/null
      continue
    fi
    for e in "$@"; do
      if [[ ${f,,} == *."${e,,}" ]]; then
        COMPREPLY+=("$f")
        break
      fi
    done
  done
}

# Names in ADV with extension $2, without folder or extension, as sonara
# and glifos take them.
_vxr_kit_adv_names() {
  local cur=$1 ext=$2 f base
  local IFS=$'\n'
  for f in $(compgen -f -- "ADV/"); do
    base=${f#ADV/}
    [[ ${base,,} == *."${ext,,}" ]] || continue
    base=${base%.*}
    [[ ${base,,} == "${cur,,}"* ]] && COMPREPLY+=("$base")
  done
}

_vxr_kit() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local prog=${1##*/} opts="--help --version"
  COMPREPLY=()
  case $prog in
    vxr) opts+=" --new" ;;
    vxk | modo2) opts+=" --all --changed --check" ;;
  esac
  if [[ $cur == -* ]]; then
    local IFS=$' \t\n'
    COMPREPLY=($(compgen -W "$opts" -- "$cur"))
    return
  fi
  case $prog in
    vxr)
      if [[ $prev == --new ]]; then
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$cur"))
      fi
      ;;
    vxk) _vxr_kit_files "$cur" MAC VXR ;;
    modo2) _vxr_kit_files "$cur" DEF ;;
    tesela | velado) _vxr_kit_files "$cur" PCX ;;
    fuenconv) _vxr_kit_files "$cur" FNT ;;
    ruidos)
      if ((COMP_CWORD == 1)); then _vxr_kit_files "$cur" VOC; else _vxr_kit_files "$cur" SFX; fi
      ;;
    melotra) _vxr_kit_files "$cur" DAT ;;
    sonara) _vxr_kit_adv_names "$cur" SBM ;;
    glifos) _vxr_kit_adv_names "$cur" FNT ;;
    tester)
      _vxr_kit_files "$cur" REC
      local IFS=$' \t\n'
      COMPREPLY+=($(compgen -W "/S QTW WTQ" -- "${cur^^}"))
      ;;
  esac
}
complete -F _vxr_kit vxr vxk modo2 edvxr pautas sonara glifos vidsel tesela velado fuenconv ruidos melotra tester
