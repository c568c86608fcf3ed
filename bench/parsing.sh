#!/usr/bin/env bash
# Times the work the parse and import limit tests guard (tests/scripts/limits/parsetime,
# parsedepth and htmltime), each at four sizes doubling, and prints a table: milliseconds,
# and microseconds per level, nesting or run. A malformed line fails to parse in time
# linear in its length and an import in its runs and faces, so the microseconds stay flat
# (past the nesting limit, which stops the parse about 500 nestings in, they fall; the
# nested calls stay below it).
#   bench/parsing.sh [-x HX]
set -euo pipefail
cd "$(dirname "$0")"
hx=../build/hx
[ "${1:-}" = -x ] && hx=$2
[ -x "$hx" ] || { echo "no engine at $hx (build it: ninja -C build hx)" >&2; exit 2; }
printf '| work | size | ms | µs per unit |\n|---|---|---|---|\n'
table() {
  local kind=$1 what=$2
  shift 2
  for n in "$@"; do
    ms=$("$hx" parsing.hxs "$kind" "$n" </dev/null)
    awk -v w="$what" -v n="$n" -v ms="$ms" 'BEGIN { printf "| %s | %d | %d | %.2f |\n", w, n, ms, ms * 1000 / n }'
  done
}
table calls "nested calls (14 lines)" 100 200 400 800
table limit "past the nesting limit (9 lines)" 500 1000 2000 4000
table runs "htmlText runs" 10000 20000 40000 80000
table faces "htmlText faces" 8000 16000 32000 64000
