#!/usr/bin/env bash
# Opening a stack whose card has a menu-bar group beside the same card without one, in
# turn in one process, for cards of 1000 by 700 and 640 by 480: each round opens each
# stack OPENS times (its window made each time), and the median of the rounds' ratios
# with / without is what the menu bar costs an open. Prints the median milliseconds of an
# open of each and that ratio for each size. Headless, through an event script.
#   bench/menubaropen.sh [-n ROUNDS] [-o OPENS] [-x HX]     (default 11 rounds of 20 opens)
set -euo pipefail
rounds=11 opens=20 hx=$(dirname "$0")/../build/hx
while getopts n:o:x: opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    o) opens=$OPTARG ;;
    x) hx=$OPTARG ;;
    *) echo "usage: $0 [-n ROUNDS] [-o OPENS] [-x HX]" >&2; exit 2 ;;
  esac
done
hx=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
cd "$(dirname "$0")"
mk=$(dirname "$hx")/hxmkstack
[ -x "$hx" ] && [ -x "$mk" ] || { echo "no engine or hxmkstack beside $hx (ninja -C build hx hxmkstack)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'File\nOpen\nSave\n' >"$work/menu.txt"
printf 'One line\nTwo lines\n' >"$work/text.txt"
printf 'after 600 quit\n' >"$work/wait.events"
printf '| card | with a menu bar: ms an open | without: ms an open | with / without, median of rounds |\n|---|---|---|---|\n'
for size in 1000,700 640,480; do
  # The same card: a group of three buttons at its top, which one stack names its menu
  # bar, a button and a field below.
  card=(--size "$size" --card One --button Go --button-rect 20,60,80,24
    --field Notes --field-rect 100,100,400,300 --field-text "$work/text.txt"
    --background Bar --button File --button-rect 4,4,60,20 --button-text "$work/menu.txt"
    --button Edit --button-rect 64,4,60,20 --button-text "$work/menu.txt"
    --button Help --button-rect 124,4,60,20 --button-text "$work/menu.txt")
  "$mk" "$work/with.hx" --name With --menubar Bar "${card[@]}"
  "$mk" "$work/without.hx" --name Without "${card[@]}"
  out=$(HXEVENTS="$work/wait.events" WITH="$work/with.hx" WITHOUT="$work/without.hx" \
    ROUNDS="$rounds" OPENS="$opens" "$hx" menubaropen.hxs)
  h=${size#*,}
  last=$(tail -n 1 <<<"$out")
  [ "$last" = "28 0 $((h - 28)) $h $h" ] || { echo "the stacks did not open as expected: $last" >&2; exit 1; }
  head -n -1 <<<"$out" | awk -v size="${size/,/ by }" -v opens="$opens" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n++; a[n] = $1 / opens; b[n] = $2 / opens; q[n] = $1 / $2 }
    END { printf "| %s | %.2f | %.2f | %.3f |\n", size, median(a, n), median(b, n), median(q, n) }'
done
