#!/usr/bin/env bash
# Every parse and execution error code has one name, in foundation/HXErrorCodes.h: no
# source defines a code of its own, and no number of either list has two names there.
# Usage: errorcodes.sh [path/to/hx] (the engine's path is not used)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root" || exit 1
header=foundation/HXErrorCodes.h
failures=0

elsewhere=$(git ls-files '*.cpp' '*.h' | grep -v "^$header\$" |
  xargs grep -nE '^\s*(PE|EE)_[A-Z0-9_]+\s*=\s*[0-9]+|\<(PE|EE)_[A-Z0-9_]+\s*\{\s*[0-9]+' 2>/dev/null)
if [ -n "$elsewhere" ]; then
  echo "FAILED: error codes defined outside $header:"
  echo "$elsewhere"
  failures=$((failures + 1))
fi

for kind in PE EE; do
  twice=$(sed -nE "s/^inline constexpr [A-Za-z_]+ ${kind}_[A-Z0-9_]+\{([0-9]+)\};.*/\1/p" "$header" |
    sort -n | uniq -d)
  if [ -n "$twice" ]; then
    echo "FAILED: $kind codes with more than one name: $(echo $twice)"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || exit 1
exit 0
