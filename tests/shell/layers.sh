#!/usr/bin/env bash
# Compares the engine's includes with LAYERS.md. A file's layer is its group when its folder
# has groups, else its folder; every `#include "folder/..."` of a source in one of the
# layers must be of its own layer, allowed for it, or an exception of its file. Every file of
# a folder with groups is in exactly one group; every exception must still match an include.
# Usage: layers.sh [path/to/hx] (the engine's path is not used)
# HX_LAYERS_ROOT checks another tree (the check's own test does).
set -u
root=${HX_LAYERS_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
doc=$root/LAYERS.md

# The rows of a table under a "## title" heading: its cells joined by "|", header and rule
# rows left out.
rows() {
  awk -v title="## $1" '
    $0 == title { inside = 1; next }
    /^## / { inside = 0 }
    inside && /^\|/ && !/^\|---/ {
      n = split($0, cell, "|")
      line = ""
      for (i = 2; i < n; i++) {
        gsub(/^ +| +$/, "", cell[i])
        line = line (i > 2 ? "|" : "") cell[i]
      }
      if (++count > 1) print line
    }' "$doc"
}

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Groups: a folder's files by name without the extension, `*` matching any characters.
declare -A patterns groupfolder
while IFS='|' read -r group folder names; do
  groupfolder[$group]=$folder
  patterns[$group]="${patterns[$group]:-} $names"
done < <(rows Groups)

cd "$root" || exit 1

# The layer of every file of a grouped folder.
declare -A layerof grouped
for group in "${!groupfolder[@]}"; do
  grouped[${groupfolder[$group]}]=1
done
for folder in "${!grouped[@]}"; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -f "$file" ] || continue
    stem=${file##*/}
    stem=${stem%.*}
    found=""
    rest=""
    for group in "${!groupfolder[@]}"; do
      [ "${groupfolder[$group]}" = "$folder" ] || continue
      names=${patterns[$group]// /}
      if [ "$names" = "*" ]; then
        rest=$group
        continue
      fi
      set -f
      for pattern in ${patterns[$group]}; do
        # shellcheck disable=SC2053
        if [[ $stem == $pattern ]]; then
          found="$found|$group"
          break
        fi
      done
      set +f
    done
    [ -z "$found" ] && [ -n "$rest" ] && found="|$rest"
    case $found in
      "") fail "$file is in no group of LAYERS.md" ;;
      \|*\|*) fail "$file is in more than one group of LAYERS.md:${found//|/ / }" ;;
      *) layerof[$file]=${found#|} ;;
    esac
  done
done
for group in "${!groupfolder[@]}"; do
  used=0
  for file in "${!layerof[@]}"; do
    [ "${layerof[$file]}" = "$group" ] && used=1 && break
  done
  [ $used -eq 1 ] || fail "the group $group of LAYERS.md holds no file"
done

declare -A allowed
while IFS='|' read -r unit targets; do
  allowed[$unit]=",$(echo "$targets" | sed 's/ *, */,/g'),"
done < <(rows Allowed)
declare -A exception used
while IFS='|' read -r file target why; do
  exception["$file|$target"]=1
done < <(rows Exceptions)

if [ ${#allowed[@]} -eq 0 ]; then
  echo "FAILED: no Allowed table in $doc"
  exit 1
fi

# Every name in the tables is a folder, a group or a header that is there.
known() {
  [ -n "${groupfolder[$1]:-}" ] || [ -d "$1" ] || [ -f "$1" ]
}
for unit in "${!allowed[@]}"; do
  known "$unit" || fail "the row $unit of LAYERS.md names no folder or group"
  [ -z "${grouped[$unit]:-}" ] || fail "the row $unit of LAYERS.md is a folder with groups: give each group its row"
  IFS=, read -r -a targets <<<"${allowed[$unit]}"
  for target in "${targets[@]}"; do
    [ -z "$target" ] || known "$target" || fail "the row $unit of LAYERS.md allows $target, which is no folder, group or file"
  done
done
for folder in "${!grouped[@]}"; do
  for group in "${!groupfolder[@]}"; do
    [ "${groupfolder[$group]}" = "$folder" ] && [ -z "${allowed[$group]:-}" ] &&
      fail "the group $group of LAYERS.md has no row in the Allowed table"
  done
done

# The units whose files are checked: the rows' folders, and the folders of their groups.
declare -A folders
for unit in "${!allowed[@]}"; do
  if [ -n "${groupfolder[$unit]:-}" ]; then
    folders[${groupfolder[$unit]}]=1
  else
    folders[$unit]=1
  fi
done

for folder in "${!folders[@]}"; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -f "$file" ] || continue
    own=${layerof[$file]:-$folder}
    while read -r header; do
      target=${header%/*}
      tlayer=${layerof[$header]:-$target}
      [ "$tlayer" = "$own" ] && continue
      case ${allowed[$own]:-} in *",$target,"* | *",$tlayer,"* | *",$header,"*) continue ;; esac
      matched=""
      for key in "$file|$target" "$file|$tlayer" "$file|$header"; do
        if [ -n "${exception[$key]:-}" ]; then
          used[$key]=1
          matched=1
          break
        fi
      done
      [ -n "$matched" ] && continue
      fail "$file includes $header, which LAYERS.md does not allow for $own"
    done < <(sed -n 's/^#include "\([a-z/]*\/[A-Za-z0-9_]*\.h\)".*/\1/p' "$file")
  done
done
for key in "${!exception[@]}"; do
  if [ -z "${used[$key]:-}" ]; then
    fail "the exception ${key/|/ -> } of LAYERS.md matches no include"
  fi
done

[ "$failures" -eq 0 ] || { echo "$failures layering fault(s)"; exit 1; }
exit 0
