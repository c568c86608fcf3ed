#!/usr/bin/env bash
# Times sequential chunk access in the engine for texts of 5,000 to 200,000 lines and
# prints a table: milliseconds per loop of N reads (line i, item i, word i, item 2 of line i)
# and N writes (put "x" into item 2 of line i, as long as the item it replaces), the
# microseconds per access of the slowest of those, and N writes that lengthen each line
# (each moves the rest of the text). Linear access keeps the microseconds flat.
#   bench/scaling.sh [-x HX]
set -euo pipefail
cd "$(dirname "$0")"
hx=../build/hx
[ "${1:-}" = -x ] && hx=$2
[ -x "$hx" ] || { echo "no engine at $hx (build it: ninja -C build hx)" >&2; exit 2; }
printf '| lines | line i | item i | word i | item 2 of line i | put into item 2 of line i | µs per access (slowest) | put a longer item 2 |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for n in 5000 10000 20000 50000 100000 200000; do
  "$hx" scaling.hxs "$n" | awk -F'\t' '{
    max = $2; for (i = 3; i <= 6; i++) if ($i > max) max = $i
    printf "| %s | %s ms | %s ms | %s ms | %s ms | %s ms | %.2f | %s ms |\n", $1, $2, $3, $4, $5, $6, max * 1000 / $1, $7 }'
done
