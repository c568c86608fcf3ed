#!/usr/bin/env bash
# Files and processes beside Python 3 doing the same work: the engine and python3 in turn
# (engine, Python, engine, Python...), RUNS times each, with a check that both print the
# same. Prints for each benchmark the median wall time of each side, the median of the
# pair-by-pair ratios engine/Python (lower is better), the ratio of the two fastest runs
# and the median peak resident memory of each side.
#
#   bench/sysio.sh [-n RUNS] [-x HX] [-s MB] [NAME...]   (default: every benchmark below)
#
# The big file of fileread and filecopy (MB megabytes of 100-byte lines, 200 by default) is
# made once in $TMPDIR before the runs and removed after them.
set -euo pipefail
cd "$(dirname "$0")"
runs=5
hx=../build/hx
mb=200
while getopts n:x:s: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    s) mb=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [-s MB] [NAME...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -x "$hx" ] || { echo "no engine at $hx (build it: ninja -C build hx)" >&2; exit 2; }
python=$(command -v /usr/bin/python3 || command -v python3 || true)
[ -n "$python" ] || { echo "python3 is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed" >&2; exit 2; }
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(procread shellrun fileread filecopy)

work=$(mktemp -d "${TMPDIR:-/tmp}/hxbench-sysio.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HXBENCH_FILE=$work/big
for name in "${names[@]}"; do
  case $name in
    fileread | filecopy)
      if [ ! -f "$HXBENCH_FILE" ]; then
        "$python" - "$HXBENCH_FILE" "$mb" <<'EOP'
import sys
line = (b"0123456789" * 9) + b"abcdefghi\n"
block = line * 10000
with open(sys.argv[1], "wb") as h:
    for _ in range(int(sys.argv[2])):
        h.write(block)
EOP
      fi ;;
  esac
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); if (NR % 2) print v[m]; else printf "%.4f\n", (v[m] + v[m + 1]) / 2 }'; }
minimum() { tr ' ' '\n' | grep . | sort -g | head -1; }

printf '%-10s %8s %8s %8s %8s %9s %9s\n' benchmark "hx s" "py s" hx/py fastest "hx MB" "py MB"
status=0
for name in "${names[@]}"; do
  hxt="" pyt="" hxm="" pym="" ratios=""
  for ((r = 0; r < runs; r++)); do
    t0=$EPOCHREALTIME; "$hx" "$name.hxs" >"$work/out.hx" 2>&1; t1=$EPOCHREALTIME
    a=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    t0=$EPOCHREALTIME; "$python" "$name.py" >"$work/out.py" 2>&1; t1=$EPOCHREALTIME
    b=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    if ! cmp -s "$work/out.hx" "$work/out.py"; then
      echo "$name: the engine and Python print different results:" >&2
      diff "$work/out.hx" "$work/out.py" >&2 || true
      status=1
    fi
    hxt+=" $a" pyt+=" $b"
    ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  done
  # Peak memory in runs of their own, so that the timed runs carry no measuring process.
  for ((r = 0; r < 3; r++)); do
    /usr/bin/time -f %M -o "$work/mem" "$hx" "$name.hxs" >/dev/null 2>&1; hxm+=" $(cat "$work/mem")"
    /usr/bin/time -f %M -o "$work/mem" "$python" "$name.py" >/dev/null 2>&1; pym+=" $(cat "$work/mem")"
  done
  printf '%-10s %8s %8s %8.2f %8.2f %9.0f %9.0f\n' "$name" "$(median <<<"$hxt")" "$(median <<<"$pyt")" \
    "$(median <<<"$ratios")" \
    "$(awk -v a="$(minimum <<<"$hxt")" -v b="$(minimum <<<"$pyt")" 'BEGIN { print a / b }')" \
    "$(awk -v k="$(median <<<"$hxm")" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$(median <<<"$pym")" 'BEGIN { print k / 1024 }')"
done
exit $status
