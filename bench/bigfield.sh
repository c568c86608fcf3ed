#!/usr/bin/env bash
# Times a field of 100 KB beside one of 20 MB in one run: opening the stack that shows it,
# typing keys into the middle of its text and deleting them again, and typing Returns there
# and joining the lines again with backspaces (bigfield.hxs). The
# two sizes run in turn, RUNS times each, and the table gives the median of each side and
# the median of the pair-by-pair ratios big/small: an edit that costs what the edited
# paragraph costs keeps the key columns' ratio near 1. The last line is the memory the
# bigger text's field takes for each byte of text: the difference of the resident memory
# of the two processes once the stack is open, over the difference of their texts.
#   bench/bigfield.sh [-n RUNS] [-x HX] [-k KEYS]      (default 7 runs of 200 keys)
set -euo pipefail
runs=7 keys=200 hx=$(dirname "$0")/../build/hx
while getopts n:x:k: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    k) keys=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [-k KEYS]" >&2; exit 2 ;;
  esac
done
hx=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
cd "$(dirname "$0")"
mk=$(dirname "$hx")/hxmkstack
[ -x "$hx" ] && [ -x "$mk" ] || { echo "no engine or hxmkstack beside $hx (ninja -C build hx hxmkstack)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Lines of 72 bytes, each a little different, up to the size.
for size in 100000 20000000; do
  awk -v n="$size" 'BEGIN { for (i = 0; t < n; i++) { s = sprintf("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do %07d", i); print s; t += length(s) + 1 } }' >"$work/$size.txt"
  "$mk" "$work/$size.hx" --name Big --size 640,480 --card c1 --field body \
    --field-rect 10,10,600,440 --field-text "$work/$size.txt"
done
# The keys reach the field through a window: an event script that only waits.
printf 'after 300 quit\n' >"$work/wait.events"
runone() {
  KEYS=$keys HXEVENTS="$work/wait.events" STACK="$work/$1.hx" "$hx" bigfield.hxs
}
small="" big=""
for ((r = 0; r < runs; r++)); do
  a=$(runone 100000) b=$(runone 20000000)
  case "$a$b" in *true*true*) ;; *) echo "a run did not give the text back: $a / $b" >&2; exit 1 ;; esac
  small+="$a"$'\n' big+="$b"$'\n'
done
paste <(printf '%s' "$small") <(printf '%s' "$big") | awk -v s="$(stat -c %s "$work/100000.hx")" \
    -v b="$(stat -c %s "$work/20000000.hx")" -v ts="$(stat -c %s "$work/100000.txt")" \
    -v tb="$(stat -c %s "$work/20000000.txt")" -F'\t' '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n++; for (c = 1; c <= 5; c++) { S[c, n] = $c; B[c, n] = $(c + 7); R[c, n] = $c > 0 ? $(c + 7) / $c : 0 }
    M[n] = ($14 - $7) * 1024 / (tb - ts) }
  END {
    split("open the stack (ms)|a typed key (µs)|a deleted key (µs)|a Return after a letter (µs)|the two backspaces joining the lines (µs)", what, "|")
    printf "| | 100 KB | 20 MB | 20 MB / 100 KB |\n|---|---|---|---|\n"
    for (c = 1; c <= 5; c++) {
      for (i = 1; i <= n; i++) { x[i] = S[c, i]; y[i] = B[c, i]; z[i] = R[c, i] }
      printf "| %s | %.1f | %.1f | %.2f |\n", what[c], median(x, n), median(y, n), median(z, n)
      if (c == 1) { ms = median(x, n); mb = median(y, n) }
    }
    printf "| open, MB/s | %.0f | %.0f | |\n", s / 1000 / ms, b / 1000 / mb
    printf "| memory, bytes per byte of text | | %.2f | |\n", median(M, n)
  }'
