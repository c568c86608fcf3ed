#!/usr/bin/env bash
# What a large data file named on the command line costs a plain script: the engine run on
# a script that prints one line, with a 200 MB text file after it, beside the same run
# without the file, in turn, RUNS times each. The table gives each side's median wall time
# and peak resident memory (GNU time) and the medians of the pair-by-pair differences. A
# file that is no stack is looked at, not read: the difference stays near nothing.
#   bench/bigarg.sh [-n RUNS] [-x HX] [-s MEGABYTES]      (default 9 runs, 200 MB)
set -euo pipefail
runs=9 mb=200 hx=$(dirname "$0")/../build/hx
while getopts n:x:s: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    s) mb=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [-s MEGABYTES]" >&2; exit 2 ;;
  esac
done
hx=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
[ -x "$hx" ] || { echo "no engine at $hx (ninja -C build hx)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian's time package)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'on startUp\n  put "first line"\nend startUp\n' >"$work/first.hxs"
# Text lines, as a data file would have them.
# (yes ends on the broken pipe: not a failure.)
{ yes 'a line of a data file that a script is given to read, seventy bytes or so' || true; } |
  head -c $((mb * 1000000)) >"$work/data.txt"
# One run: wall seconds and peak resident kilobytes.
runone() {
  local t0=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" "$hx" "$work/first.hxs" "$@" >"$work/out"
  local t1=$EPOCHREALTIME
  [ "$(cat "$work/out")" = "first line" ] || { echo "the script printed: $(head -c 200 "$work/out")" >&2; exit 1; }
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }') $(cat "$work/time")"
}
rows=""
for ((r = 0; r < runs; r++)); do
  rows+="$(runone) $(runone "$work/data.txt")"$'\n'
done
printf '%s' "$rows" | awk -v mb="$mb" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n++; tw[n] = $1; mw[n] = $2; tf[n] = $3; mf[n] = $4; dt[n] = $3 - $1; dm[n] = $4 - $2 }
  END {
    printf "| | without the file | with %d MB after the script | difference, pair by pair |\n|---|---|---|---|\n", mb
    printf "| wall time (ms) | %.1f | %.1f | %.1f |\n", median(tw, n) * 1000, median(tf, n) * 1000, median(dt, n) * 1000
    printf "| peak memory (MB) | %.1f | %.1f | %.1f |\n", median(mw, n) / 1024, median(mf, n) / 1024, median(dm, n) / 1024
  }'
