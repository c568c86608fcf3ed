#!/usr/bin/env bash
# Compares the engine's includes with LAYERS.md: every `#include "folder/..."` of a source
# in one of the table's folders must be of its own folder, allowed for its folder, or an
# exception of its file; every exception must still match an include.
# Usage: layers.sh [path/to/hx] (the engine's path is not used)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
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

declare -A allowed
while IFS='|' read -r folder targets; do
  allowed[$folder]=" $(echo "$targets" | tr -d ' ' | tr ',' ' ') "
done < <(rows Allowed)
declare -A exception used
while IFS='|' read -r file target why; do
  exception["$file|$target"]=1
done < <(rows Exceptions)

if [ ${#allowed[@]} -eq 0 ]; then
  echo "FAILED: no Allowed table in $doc"
  exit 1
fi

failures=0
cd "$root" || exit 1
for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -f "$file" ] || continue
    while read -r header; do
      target=${header%/*}
      [ "$target" = "$folder" ] && continue
      case ${allowed[$folder]} in *" $target "* | *" $header "*) continue ;; esac
      if [ -n "${exception["$file|$target"]:-}" ]; then
        used["$file|$target"]=1
        continue
      fi
      if [ -n "${exception["$file|$header"]:-}" ]; then
        used["$file|$header"]=1
        continue
      fi
      echo "FAILED: $file includes $header, which LAYERS.md does not allow for $folder/"
      failures=$((failures + 1))
    done < <(sed -n 's/^#include "\([a-z/]*\/[A-Za-z0-9_]*\.h\)".*/\1/p' "$file")
  done
done
for key in "${!exception[@]}"; do
  if [ -z "${used[$key]:-}" ]; then
    echo "FAILED: the exception ${key/|/ -> } of LAYERS.md matches no include"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || { echo "$failures layering fault(s)"; exit 1; }
exit 0
