#!/usr/bin/env bash
# Runs each benchmark in the engine and in tclsh in turn (engine, Tcl, engine, Tcl...),
# RUNS times each, checks that both print the same, and prints the median wall time of
# each side, the median of the pair-by-pair ratios engine/tclsh (lower is better) and the
# ratio of the two fastest runs, which a loaded machine disturbs least. A benchmark with a
# NAME.py is compared with Python 3 the same way on a second line.
#
#   bench/compare.sh [-n RUNS] [-x HX] [NAME...]      (default: every NAME.hxs with a NAME.tcl)
#
# Whole processes are timed, start-up included. The machine may be shared: compare the
# ratios, which pair runs made moments apart, rather than the times.
set -euo pipefail
cd "$(dirname "$0")"
runs=5
hx=../build/hx
while getopts n:x: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [NAME...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -x "$hx" ] || { echo "no engine at $hx (build it: ninja -C build hx)" >&2; exit 2; }
command -v tclsh >/dev/null || { echo "tclsh is not installed" >&2; exit 2; }
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in *.tcl; do names+=("${f%.tcl}"); done
fi

# Seconds one run of "$@" takes; its output goes to $out.
out=$(mktemp)
trap 'rm -f "$out" "$out.hx" "$out.peer"' EXIT
timed() {
  local t0=$EPOCHREALTIME
  "$@" >"$out" 2>&1
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}
minimum() { tr ' ' '\n' | grep . | sort -g | head -1; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); if (NR % 2) print v[m]; else printf "%.4f\n", (v[m] + v[m + 1]) / 2 }'; }

printf '%-12s %10s %10s %9s %9s\n' benchmark "hx s" "peer s" hx/peer fastest
status=0
# pair NAME LABEL PEER...: the engine on NAME.hxs and PEER in turn, RUNS times each.
pair() {
  local name=$1 label=$2
  shift 2
  local hxt="" peert="" ratios="" a b
  for ((r = 0; r < runs; r++)); do
    a=$(timed "$hx" "$name.hxs"); cp "$out" "$out.hx"
    b=$(timed "$@"); cp "$out" "$out.peer"
    if ! cmp -s "$out.hx" "$out.peer"; then
      echo "$label: the engine and its peer print different results:" >&2
      diff "$out.hx" "$out.peer" >&2 || true
      status=1
    fi
    hxt+=" $a" peert+=" $b"
    ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  done
  printf '%-12s %10s %10s %9.2f %9.2f\n' "$label" "$(median <<<"$hxt")" "$(median <<<"$peert")" \
    "$(median <<<"$ratios")" \
    "$(awk -v a="$(minimum <<<"$hxt")" -v b="$(minimum <<<"$peert")" 'BEGIN { print a / b }')"
}
# A NAME.py beside a pair is the same work in Python 3 as well.
python=$(command -v /usr/bin/python3 || command -v python3 || true)
for name in "${names[@]}"; do
  pair "$name" "$name" tclsh "$name.tcl"
  if [ -f "$name.py" ] && [ -n "$python" ]; then
    pair "$name" "$name (py)" "$python" "$name.py"
  fi
done
exit $status
