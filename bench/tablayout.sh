#!/usr/bin/env bash
# Laying out one paragraph of "m" and tab in turn, N and 2N characters long, in a field
# that wraps and in one that does not: a `put` of the text into the field and the open of a
# stack whose card shows it (tablayout.hxs), each of the eight in turn, RUNS times. Prints
# the median milliseconds of each and two ratios of medians: 2N over N, which layout
# linear in the text's length keeps near 2 (at most 2.5), and wrapped over not wrapped at
# the same length, where breaking the lines should cost a small factor of measuring one
# (at most 8). Ends with status 1 when a ratio passes its limit. Both lengths stay within
# one paragraph (65,502 characters), where the cost of a paragraph's layout shows.
#   bench/tablayout.sh [-n RUNS] [-x HX] [-c N]         (default 7 runs of 32,000 characters)
set -euo pipefail
runs=7 chars=32000 hx=$(dirname "$0")/../build/hx
while getopts n:x:c: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    c) chars=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [-c N]" >&2; exit 2 ;;
  esac
done
((chars % 2 == 0 && chars * 2 <= 65502)) || { echo "N must be even and 2N at most 65,502" >&2; exit 2; }
hx=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
cd "$(dirname "$0")"
mk=$(dirname "$hx")/hxmkstack
[ -x "$hx" ] && [ -x "$mk" ] || { echo "no engine or hxmkstack beside $hx (ninja -C build hx hxmkstack)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'after 300 quit\n' >"$work/wait.events"
for n in "$chars" $((chars * 2)); do
  awk -v n="$n" 'BEGIN { for (i = 0; i < n / 2; i++) printf "m\t"; print "" }' >"$work/$n.txt"
  for wrap in true false; do
    unset=0
    [ "$wrap" = true ] || unset=10000    # dontWrap
    "$mk" "$work/$n-$wrap.hx" --name Tabs --size 640,480 --card c1 --field body \
      --field-rect 10,10,400,300 --field-text "$work/$n.txt" --field-flags "$unset"
  done
done
results=""
for ((r = 0; r < runs; r++)); do
  for mode in put open; do
    for n in "$chars" $((chars * 2)); do
      for wrap in true false; do
        out=$(HXEVENTS="$work/wait.events" MODE=$mode CHARS=$n WRAP=$wrap REPS=5 \
              STACK="$work/$n-$wrap.hx" "$hx" tablayout.hxs)
        set -- $out
        [ $# = 2 ] || { echo "$mode of $n characters, wrap $wrap: $out" >&2; exit 1; }
        if [ "$wrap" = false ] && [ "$2" != 1 ]; then
          echo "$mode of $n characters without wrapping made $2 lines" >&2; exit 1
        fi
        results+="$mode $n $wrap $1"$'\n'
      done
    done
  done
done
printf '%s' "$results" | awk -v n="$chars" '
  function median(a, k,   i, j, t) {
    for (i = 2; i <= k; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  { k = $1 " " $2 " " $3; c[k]++; v[k, c[k]] = $4 }
  END {
    over = 0
    printf "| %d runs | N = %d: ms | 2N: ms | 2N / N (at most 2.5) |\n|---|---|---|---|\n", c["put " n " true"], n
    for (m = 0; m < 2; m++) for (w = 0; w < 2; w++) {
      mode = m ? "open" : "put"; wrap = w ? "false" : "true"
      for (s = 1; s <= 2; s++) {
        k = mode " " n * s " " wrap
        delete a; for (i = 1; i <= c[k]; i++) a[i] = v[k, i]
        med[mode, s, wrap] = median(a, c[k])
      }
      q = med[mode, 2, wrap] / (med[mode, 1, wrap] > 0 ? med[mode, 1, wrap] : 0.001)
      if (q > 2.5) over = 1
      printf "| %s, %s | %.2f | %.2f | %.2f |\n", mode, wrap == "true" ? "wrapped" : "not wrapped", med[mode, 1, wrap], med[mode, 2, wrap], q
    }
    printf "\n| wrapped / not wrapped (at most 8) | N | 2N |\n|---|---|---|\n"
    for (m = 0; m < 2; m++) {
      mode = m ? "open" : "put"
      printf "| %s", mode
      for (s = 1; s <= 2; s++) {
        q = med[mode, s, "true"] / (med[mode, s, "false"] > 0 ? med[mode, s, "false"] : 0.001)
        if (q > 8) over = 1
        printf " | %.2f", q
      }
      printf " |\n"
    }
    if (over) { print "a ratio is past its limit"; exit 1 }
  }'
