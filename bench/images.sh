#!/usr/bin/env bash
# The image codecs side by side with independent command-line codecs on the same files:
# decoding a 2048 x 2048 PNG (pngtopnm), a 4000 x 3000 JPEG (djpeg) and a 60-frame
# 480 x 360 animated GIF (giftopnm -image=all), each to PPM, and encoding the decoded
# pictures again (the peer's decoder piped into pnmtopng, cjpeg at the engine's default
# quality 100, pamtogif). The files are made here with netpbm and PIL. Prints the median of
# the pair-by-pair ratios engine/peer (lower is better) and the ratio of the fastest runs.
# djpeg -pnm streams a few rows at a time, where the engine keeps the whole picture; the
# line "decode jpeg held" pairs the engine with djpeg -bmp, which keeps the whole picture
# too (a BMP's rows are written bottom-up) before writing it.
#
#   bench/images.sh [-n RUNS] [-x IMAGE_BENCH]
# IMAGE_BENCH is built by: cmake -S . -B build -G Ninja -DHX_TESTS=OFF -DHX_BENCH=ON &&
# ninja -C build image_bench
set -euo pipefail
cd "$(dirname "$0")"
runs=5
tool=../build/bench/image_bench
while getopts n:x: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) tool=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x IMAGE_BENCH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "no image_bench at $tool" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ppmpat -camo -randomseed=1 2048 2048 >"$work/big.ppm" 2>/dev/null
pnmtopng "$work/big.ppm" >"$work/big.png"
ppmpat -poles -randomseed=2 4000 3000 >"$work/photo.ppm" 2>/dev/null
cjpeg -quality 90 "$work/photo.ppm" >"$work/photo.jpg"
/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image, ImageDraw
work = sys.argv[1]
frames = []
for i in range(60):
    im = Image.new('P', (480, 360), 0)
    im.putpalette([(j * 37) % 256 for j in range(768)])
    d = ImageDraw.Draw(im)
    for k in range(40):
        x, y = (k * 53 + i * 7) % 480, (k * 29 + i * 5) % 360
        d.ellipse([x, y, x + 60, y + 40], fill=(k * 6 + i) % 256)
    frames.append(im)
frames[0].save(work + '/anim.gif', save_all=True, append_images=frames[1:], duration=40, loop=0)
frames[0].save(work + '/frame.gif')
PY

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
  printf '%-17s %9s %9s %9.2f %9.2f\n' "$name" "$(median <<<"$at")" "$(median <<<"$bt")" \
    "$(median <<<"$ratios")" "$(awk -v a="$(minimum <<<"$at")" -v b="$(minimum <<<"$bt")" 'BEGIN { print a / b }')"
}

printf '%-17s %9s %9s %9s %9s\n' benchmark "hx s" "peer s" hx/peer fastest
compare "decode png" "$tool decode $work/big.png" "pngtopnm $work/big.png"
compare "decode jpeg" "$tool decode $work/photo.jpg" "djpeg -pnm $work/photo.jpg"
compare "decode jpeg held" "$tool decode $work/photo.jpg" "djpeg -bmp $work/photo.jpg"
compare "decode gif" "$tool decode $work/anim.gif" "giftopnm -image=all $work/anim.gif"
compare "encode png" "$tool encode png $work/big.png" "pngtopnm $work/big.png | pnmtopng"
compare "encode jpeg" "$tool encode jpeg $work/photo.jpg" "djpeg -pnm $work/photo.jpg | cjpeg -quality 100 -baseline"
compare "encode gif" "$tool encode gif $work/frame.gif" "giftopnm $work/frame.gif | pamtogif"
