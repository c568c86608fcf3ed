#!/usr/bin/env bash
# Opening a stack whose card shows a field of 20 MB (the text of bigfield.sh) beside a raw
# read of the same file's bytes into a fresh buffer (bigopen_read.py), in turn, RUNS times each,
# both timed inside their process from the file's open to the end of the work. Prints the
# median milliseconds and MB/s of each side and the median of the pair-by-pair ratios
# engine/raw read: the rate at which the engine opens such a stack, and how the machine's
# load moves the cost of bytes read at the same moments. With -p, a peer engine (another
# build, e.g. of an earlier commit) opens the same stack in each round as well, the two
# taking turns at opening first, and the median of the pair-by-pair ratios peer
# time/engine time is the engine's rate as a share of the peer's in the same minutes.
#   bench/bigopen.sh [-n RUNS] [-x HX] [-p PEER_HX] [-s BYTES]
#                                                    (default 11 runs of 20,000,000 bytes)
set -euo pipefail
runs=11 size=20000000 hx=$(dirname "$0")/../build/hx peer=""
while getopts n:x:p:s: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    p) peer=$OPTARG ;;
    s) size=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [-p PEER_HX] [-s BYTES]" >&2; exit 2 ;;
  esac
done
hx=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
if [ -n "$peer" ]; then
  peer=$(cd "$(dirname "$peer")" && pwd)/$(basename "$peer")
  [ -x "$peer" ] || { echo "no peer engine $peer" >&2; exit 2; }
fi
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
engine="" raw="" peers=""
for ((r = 0; r < runs; r++)); do
  # The engine and the peer take turns at opening first: a process that starts right after
  # the raw read has freed its pages gets its own fresh pages faster (one engine as both,
  # always opening first as the engine, measured 0.88-0.99 of itself).
  c=""
  if [ -n "$peer" ] && ((r % 2 == 1)); then
    c=$(HXEVENTS="$work/wait.events" STACK="$work/big.hx" "$peer" bigopen.hxs)
  fi
  a=$(HXEVENTS="$work/wait.events" STACK="$work/big.hx" "$hx" bigopen.hxs)
  b=$("$python" bigopen_read.py "$work/big.hx")
  [ "${a#* }" = "$text" ] || { echo "the engine's field did not hold the text: $a" >&2; exit 1; }
  [ "${b#* }" = "$bytes" ] || { echo "the raw read did not read the file: $b" >&2; exit 1; }
  engine+="${a%% *}"$'\n' raw+="${b%% *}"$'\n'
  if [ -n "$peer" ]; then
    if ((r % 2 == 0)); then
      c=$(HXEVENTS="$work/wait.events" STACK="$work/big.hx" "$peer" bigopen.hxs)
    fi
    [ "${c#* }" = "$text" ] || { echo "the peer's field did not hold the text: $c" >&2; exit 1; }
    peers+="${c%% *}"$'\n'
  else
    peers+=$'0\n'
  fi
done
paste <(printf '%s' "$engine") <(printf '%s' "$raw") <(printf '%s' "$peers") | awk -v bytes="$bytes" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n++; e[n] = $1; r[n] = $2; q[n] = $1 / $2; p[n] = $3; if ($3 > 0) s[n] = $3 / $1 }
  END {
    me = median(e, n); mr = median(r, n)
    printf "| %d MB stack, %d runs | ms | MB/s |\n|---|---|---|\n", bytes / 1000000, n
    printf "| engine: go stack | %.1f | %.0f |\n", me, bytes / 1000 / me
    printf "| raw read | %.1f | %.0f |\n", mr, bytes / 1000 / mr
    printf "| engine / raw read, median of pairs | %.2f | |\n", median(q, n)
    if (p[1] > 0) {
      mp = median(p, n)
      printf "| peer: go stack | %.1f | %.0f |\n", mp, bytes / 1000 / mp
      printf "| engine rate / peer rate, median of pairs | %.2f | |\n", median(s, n)
    }
  }'
