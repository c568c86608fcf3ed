#!/usr/bin/env bash
# The layer check itself: over a small tree of its own it passes what LAYERS.md allows and
# names each kind of fault, groups held like folders.
# Usage: layerscheck.sh [path/to/hx] (the engine's path is not used)
set -u
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The tree: a folder "low" with two groups, and "high" above it.
tree() {
  rm -rf "$tmp/t"
  mkdir -p "$tmp/t/low" "$tmp/t/high"
  printf '#include "low/Base.h"\n' >"$tmp/t/low/Base.cpp"
  : >"$tmp/t/low/Base.h"
  printf '#include "low/Base.h"\n' >"$tmp/t/low/Svc.cpp"
  : >"$tmp/t/low/Svc.h"
  printf '#include "low/Svc.h"\n#include "low/Base.h"\n' >"$tmp/t/high/Top.cpp"
  cat >"$tmp/t/LAYERS.md" <<'EOF'
## Groups

| group | folder | files |
|---|---|---|
| low base | low | Base |
| low services | low | Svc |

## Allowed

| layer | may include |
|---|---|
| low base | |
| low services | low base |
| high | low |

## Exceptions

| file | includes | why |
|---|---|---|
EOF
}

# check NAME EXPECTED: runs the check on the tree; EXPECTED is "pass" or a text that one of
# its FAILED lines holds.
check() {
  local out status
  out=$(HX_LAYERS_ROOT="$tmp/t" bash "$here/layers.sh" 2>&1)
  status=$?
  if [ "$2" = pass ]; then
    [ $status -eq 0 ] && return
    echo "FAILED: $1: the check failed:"
    echo "$out"
  else
    [ $status -ne 0 ] && grep -q "^FAILED: .*$2" <<<"$out" && return
    echo "FAILED: $1: expected a fault with \"$2\", got status $status:"
    echo "$out"
  fi
  failures=$((failures + 1))
}

tree
check "a tree as allowed" pass

tree
printf '#include "low/Svc.h"\n' >>"$tmp/t/low/Base.cpp"
check "a group including another group of its folder" \
  "low/Base.cpp includes low/Svc.h, which LAYERS.md does not allow for low base"

tree
printf '#include "high/Top.h"\n' >>"$tmp/t/low/Svc.cpp"
: >"$tmp/t/high/Top.h"
check "a group including a folder above" "low/Svc.cpp includes high/Top.h"

tree
sed -i 's/^| low base | |$/| low base | high |/' "$tmp/t/LAYERS.md"
printf '#include "high/Top.h"\n' >>"$tmp/t/low/Base.cpp"
: >"$tmp/t/high/Top.h"
check "a group row allowing a folder" pass

tree
sed -i 's/^| high | low |$/| high | low base |/' "$tmp/t/LAYERS.md"
check "a row allowing one group of a folder" \
  "high/Top.cpp includes low/Svc.h, which LAYERS.md does not allow for high"

tree
printf '| high/Top.cpp | low services | the top calls the services by design |\n' \
  >>"$tmp/t/LAYERS.md"
sed -i 's/^| high | low |$/| high | low base |/' "$tmp/t/LAYERS.md"
check "an exception naming a group" pass

tree
printf '| high/Top.cpp | low/Base.h | no longer needed |\n' >>"$tmp/t/LAYERS.md"
check "an exception that matches no include" \
  "the exception high/Top.cpp -> low/Base.h of LAYERS.md matches no include"

tree
: >"$tmp/t/low/Stray.cpp"
check "a file of a grouped folder in no group" "low/Stray.cpp is in no group"

tree
sed -i 's/^| low base | low | Base |$/| low base | low | * |/' "$tmp/t/LAYERS.md"
: >"$tmp/t/low/Other.cpp"
printf '#include "low/Svc.h"\n' >"$tmp/t/low/Stray.cpp"
check "a group of the rest takes the files no other group names" \
  "low/Stray.cpp includes low/Svc.h, which LAYERS.md does not allow for low base"

tree
sed -i 's/^| low services | low | Svc |$/| low services | low | Svc B* |/' "$tmp/t/LAYERS.md"
check "a file in two groups" "low/Base.cpp is in more than one group"

tree
sed -i 's/^| high | low |$/| high | low bsae |/' "$tmp/t/LAYERS.md"
check "a row naming no group" "allows low bsae, which is no folder, group or file"

tree
sed -i '/^| low services | low base |$/d' "$tmp/t/LAYERS.md"
check "a group without its row" "the group low services of LAYERS.md has no row"

tree
printf '| low | high |\n' >"$tmp/row"
sed -i "/^| high | low |\$/r $tmp/row" "$tmp/t/LAYERS.md"
check "a row for a folder with groups" "the row low of LAYERS.md is a folder with groups"

tree
sed -i 's/^| low base | low | Base |$/| low base | low | Base Gone |/' "$tmp/t/LAYERS.md"
printf '| low empty | low | Nothing |\n' >"$tmp/row"
sed -i "/^| low services | low | Svc |\$/r $tmp/row" "$tmp/t/LAYERS.md"
printf '| low empty | |\n' >"$tmp/row"
sed -i "/^| high | low |\$/r $tmp/row" "$tmp/t/LAYERS.md"
check "a group that holds no file" "the group low empty of LAYERS.md holds no file"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
exit 0
