#!/usr/bin/env bash
# The system clipboard on a real X display (Xvfb, started here): another program (xclip -o)
# reads what the engine holds on the CLIPBOARD selection, and the same bytes held by xclip
# itself on the SECONDARY selection, one after the other, so both meet the same load, while
# the engine waits idle. One line of text shows the time to answer; some 5 MB of text (the
# engine makes its UTF-8 at each request) and a 1500 x 1000 PNG of noise of some 5 MB (the
# engine's own PNG of the picture) go in INCR pieces. Prints for each the median of the
# pair-by-pair ratios engine/xclip (lower is better) and the ratio of the fastest reads; the
# reader's start-up counts on both sides.
#   bench/clipboard.sh [-n RUNS] [-x HX]   (hxmkstack beside HX; default build/hx)
set -euo pipefail
runs=11
hx=$(dirname "$0")/../build/hx
while getopts n:x: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX]" >&2; exit 2 ;;
  esac
done
mk=$(dirname "$hx")/hxmkstack
[ -x "$hx" ] && [ -x "$mk" ] || { echo "no engine and hxmkstack beside $hx (ninja -C build hx hxmkstack)" >&2; exit 2; }
for tool in Xvfb xclip; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 2; }
done
py=/usr/bin/python3
work=$(mktemp -d)
xpid="" hxpid="" peer=""
cleanup() {
  for p in $peer $hxpid $xpid; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

$py - "$work" <<'PY'
import random, sys
from PIL import Image
random.seed(1)
with open(sys.argv[1] + '/text.txt', 'w') as f:
    for i in range(80000):
        f.write('line %d of the text on the clipboard, with some words after it\n' % i)
im = Image.new('RGB', (1500, 1000))
im.frombytes(random.randbytes(1500 * 1000 * 3))
im.save(sys.argv[1] + '/noise.png')
PY

cat >"$work/owner.hxs" <<'SCRIPT'
-- Copies a line, the text, then the picture, each once the bench has marked the one before
-- done, and in between waits idle as an engine does, looking for the mark twice a second.
on openStack
  send "copyLine" to me in 1 tick
end openStack
on copyLine
  create field "f"
  put "one line of text" into fld "f"
  select text of fld "f"
  copy
  put "line" into URL ("file:" & $MARK & "/copied")
  waitFor "line.done", "copyText"
end copyLine
on copyText
  put URL ("file:" & $MARK & "/text.txt") into fld "f"
  select text of fld "f"
  copy
  put "text" into URL ("file:" & $MARK & "/copied")
  waitFor "text.done", "copyPicture"
end copyText
on copyPicture
  select empty
  import paint from file ($MARK & "/noise.png")
  flip image 1 horizontal
  flip image 1 horizontal
  copy
  put "picture" into URL ("file:" & $MARK & "/copied")
  waitFor "picture.done", "quitNow"
end copyPicture
on quitNow
  quit
end quitNow
on waitFor markName, nextStep
  global gMark, gThen
  put markName into gMark
  put nextStep into gThen
  send "poll" to me in 500 milliseconds
end waitFor
on poll
  global gMark, gThen
  if there is a file ($MARK & "/" & gMark) then send gThen to me
  else send "poll" to me in 500 milliseconds
end poll
SCRIPT
"$mk" "$work/owner.hx" --name Owner --script "$work/owner.hxs" --card One >/dev/null

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
MARK="$work" timeout 900 "$hx" "$work/owner.hx" >"$work/hx.log" 2>&1 &
hxpid=$!

waitcopied() {
  for _ in $(seq 600); do
    [ "$(cat "$work/copied" 2>/dev/null)" = "$1" ] && return
    kill -0 "$hxpid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the engine never copied the $1" >&2; cat "$work/hx.log" >&2; exit 1
}
now() { date +%s%N; }
# One read of a selection, in nanoseconds.
readtime() {
  local t0 t1
  t0=$(now)
  xclip -o -selection "$1" ${2:+-t "$2"} >"$work/read" || { echo "xclip read nothing from $1" >&2; exit 1; }
  t1=$(now)
  cmp -s "$work/read" "$work/held" || { echo "$1 gave other bytes" >&2; exit 1; }
  echo $((t1 - t0))
}
# Pairs of reads, the engine's CLIPBOARD then xclip's SECONDARY, after one read of each.
measure() {
  local name=$1 target=${2:-} i a b
  xclip -o -selection clipboard ${target:+-t "$target"} >"$work/held"
  xclip -i -quiet -selection secondary ${target:+-t "$target"} "$work/held" 2>/dev/null &
  peer=$!
  sleep 0.3
  readtime clipboard "$target" >/dev/null
  readtime secondary "$target" >/dev/null
  : >"$work/pairs"
  for ((i = 0; i < runs; i++)); do
    a=$(readtime clipboard "$target")
    b=$(readtime secondary "$target")
    echo "$a $b" >>"$work/pairs"
  done
  kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
  peer=""
  $py - "$name" "$(stat -c %s "$work/held")" "$work/pairs" <<'PY'
import statistics, sys
name, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
pairs = [tuple(int(v) for v in line.split()) for line in open(path)]
ratio = statistics.median(a / b for a, b in pairs)
ours, theirs = min(a for a, _ in pairs), min(b for _, b in pairs)
print('| %s | %.1f MB | %d | %.2f | %.2f | %.1f ms | %.1f ms |'
      % (name, size / 1e6, len(pairs), ratio, ours / theirs, ours / 1e6, theirs / 1e6))
PY
}

printf '| clipboard | size | pairs | median engine/xclip | fastest engine/xclip | engine fastest | xclip fastest |\n'
printf '|---|---|---|---|---|---|---|\n'
waitcopied line
measure "a line (UTF8_STRING)"
touch "$work/line.done"
waitcopied text
measure "text (UTF8_STRING)"
touch "$work/text.done"
waitcopied picture
measure "picture (image/png)" image/png
touch "$work/picture.done"
wait "$hxpid" || true
hxpid=""
