#!/usr/bin/env bash
# Runs each benchmark in the engine and in tclsh in turn (engine, Tcl, engine, Tcl...),
# RUNS times each, checks that both print the same, and prints the median wall time of
# each side, the median of the pair-by-pair ratios engine/tclsh (lower is better) and the
# ratio of the two fastest runs, which a loaded machine disturbs least.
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
trap 'rm -f "$out" "$out.hx" "$out.tcl"' EXIT
timed() {
  local t0=$EPOCHREALTIME
  "$@" >"$out" 2>&1
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}
minimum() { tr ' ' '\n' | grep . | sort -g | head -1; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); if (NR % 2) print v[m]; else printf "%.4f\n", (v[m] + v[m + 1]) / 2 }'; }

printf '%-12s %10s %10s %9s %9s\n' benchmark "hx s" "tclsh s" hx/tclsh fastest
status=0
for name in "${names[@]}"; do
  hxt="" tclt="" ratios=""
  for ((r = 0; r < runs; r++)); do
    a=$(timed "$hx" "$name.hxs"); cp "$out" "$out.hx"
    b=$(timed tclsh "$name.tcl"); cp "$out" "$out.tcl"
    if ! cmp -s "$out.hx" "$out.tcl"; then
      echo "$name: the engine and tclsh print different results:" >&2
      diff "$out.hx" "$out.tcl" >&2 || true
      status=1
    fi
    hxt+=" $a" tclt+=" $b"
    ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  done
  printf '%-12s %10s %10s %9.2f %9.2f\n' "$name" "$(median <<<"$hxt")" "$(median <<<"$tclt")" \
    "$(median <<<"$ratios")" \
    "$(awk -v a="$(minimum <<<"$hxt")" -v b="$(minimum <<<"$tclt")" 'BEGIN { print a / b }')"
done
exit $status
