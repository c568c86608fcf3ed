#!/usr/bin/env bash
# Opening a stack whose card shows a field of 20 MB (the text of bigfield.sh) beside a raw
# read of the same file's bytes into a fresh buffer (bigopen_read.py), in turn, RUNS times each,
# both timed inside their process from the file's open to the end of the work. Prints the
# median milliseconds and MB/s of each side and the median of the pair-by-pair ratios
# engine/raw read: the rate at which the engine opens such a stack, and how the machine's
# load moves the cost of bytes read at the same moments.
#   bench/bigopen.sh [-n RUNS] [-x HX] [-s BYTES]      (default 11 runs of 20,000,000 bytes)
set -euo pipefail
runs=11 size=20000000 hx=$(dirname "$0")/../build/hx
while getopts n:x:s: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    s) size=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [-s BYTES]" >&2; exit 2 ;;
  esac
done
hx=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
cd "$(dirname "$0")"
mk=$(dirname "$hx")/hxmkstack
[ -x "$hx" ] && [ -x "$mk" ] || { echo "no engine or hxmkstack beside $hx (ninja -C build hx hxmkstack)" >&2; exit 2; }
python=$(command -v /usr/bin/python3 || command -v python3) || { echo "python3 is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$size" 'BEGIN { for (i = 0; t < n; i++) { s = sprintf("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do %07d", i); print s; t += length(s) + 1 } }' >"$work/text.txt"
"$mk" "$work/big.hx" --name Big --size 640,480 --card c1 --field body \
  --field-rect 10,10,600,440 --field-text "$work/text.txt"
printf 'after 300 quit\n' >"$work/wait.events"
text=$(($(stat -c %s "$work/text.txt") - 1))   # the last line feed ends the last line
bytes=$(stat -c %s "$work/big.hx")
engine="" raw=""
for ((r = 0; r < runs; r++)); do
  a=$(HXEVENTS="$work/wait.events" STACK="$work/big.hx" "$hx" bigopen.hxs)
  b=$("$python" bigopen_read.py "$work/big.hx")
  [ "${a#* }" = "$text" ] || { echo "the engine's field did not hold the text: $a" >&2; exit 1; }
  [ "${b#* }" = "$bytes" ] || { echo "the raw read did not read the file: $b" >&2; exit 1; }
  engine+="${a%% *}"$'\n' raw+="${b%% *}"$'\n'
done
paste <(printf '%s' "$engine") <(printf '%s' "$raw") | awk -v bytes="$bytes" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n++; e[n] = $1; r[n] = $2; q[n] = $1 / $2 }
  END {
    me = median(e, n); mr = median(r, n)
    printf "| %d MB stack, %d runs | ms | MB/s |\n|---|---|---|\n", bytes / 1000000, n
    printf "| engine: go stack | %.1f | %.0f |\n", me, bytes / 1000 / me
    printf "| raw read | %.1f | %.0f |\n", mr, bytes / 1000 / mr
    printf "| engine / raw read, median of pairs | %.2f | |\n", median(q, n)
  }'
