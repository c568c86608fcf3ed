#!/usr/bin/env bash
# Whole conversions through the engine, a script importing a 4000 x 3000 file and
# exporting it (bench/imageconvert.hxs), side by side with the netpbm and libjpeg tools
# that do the same conversion: PPM to PPM (pnmtopnm), PPM to PNG (pnmtopng), PPM to JPEG at
# quality 100, the engine's default (cjpeg -quality 100), and a 256-colour GIF to PPM
# (giftopnm). The pictures are made here with netpbm. Both sides write a file and alternate
# run by run; prints the median of the pair-by-pair ratios engine/peer (lower is better)
# and the ratio of the fastest runs.
#
#   bench/imageconvert.sh [-n RUNS] [-x HX]
# HX is the release engine: cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release &&
# ninja -C build hx
set -euo pipefail
runs=5
hx=$(dirname "$0")/../build/hx
while getopts n:x: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX]" >&2; exit 2 ;;
  esac
done
[ -x "$hx" ] || { echo "no engine at $hx" >&2; exit 2; }
hx=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ppmpat -poles -randomseed=2 4000 3000 >"$work/photo.ppm" 2>/dev/null
ppmpat -camo -randomseed=3 4000 3000 2>/dev/null | pnmquant 256 2>/dev/null | pamtogif >"$work/big.gif" 2>/dev/null

timed() {
  local t0=$EPOCHREALTIME
  sh -c "$1" >/dev/null 2>&1
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}
minimum() { tr ' ' '\n' | grep . | sort -g | head -1; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); if (NR % 2) print v[m]; else printf "%.4f\n", (v[m] + v[m + 1]) / 2 }'; }

compare() {
  local name=$1 mine=$2 peer=$3 a b at="" bt="" ratios=""
  for ((r = 0; r < runs; r++)); do
    a=$(timed "$mine")
    b=$(timed "$peer")
    at+=" $a" bt+=" $b"
    ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  done
  printf '%-14s %9s %9s %9.2f %9.2f\n' "$name" "$(median <<<"$at")" "$(median <<<"$bt")" \
    "$(median <<<"$ratios")" "$(awk -v a="$(minimum <<<"$at")" -v b="$(minimum <<<"$bt")" 'BEGIN { print a / b }')"
}

engine() {
  echo "HXBENCH_IN=$work/$1 HXBENCH_FORMAT=$2 HXBENCH_OUT=$work/hx.$2 $hx $PWD/imageconvert.hxs"
}

printf '%-14s %9s %9s %9s %9s\n' benchmark "hx s" "peer s" hx/peer fastest
compare "ppm to ppm" "$(engine photo.ppm ppm)" "pnmtopnm $work/photo.ppm >$work/peer.ppm"
compare "ppm to png" "$(engine photo.ppm png)" "pnmtopng $work/photo.ppm >$work/peer.png"
compare "ppm to jpeg" "$(engine photo.ppm jpeg)" "cjpeg -quality 100 $work/photo.ppm >$work/peer.jpg"
compare "gif to ppm" "$(engine big.gif ppm)" "giftopnm $work/big.gif >$work/peer.ppm"
# The engine's files are the peers' (a JPEG within its quality).
cmp -s "$work/hx.ppm" "$work/peer.ppm" || echo "gif to ppm: the engine's PPM differs from giftopnm's" >&2
