#!/usr/bin/env bash
# Times pulling down a button's menu of 2,048 to 32,768 lines in windows (needs a display or
# Xvfb as the tests use it) and prints a table: the whole run less that of a menu of one
# line, and that per line. Opening a menu is linear in its lines when the microseconds per
# line stay flat as the lines grow sixteen times.
#   bench/menus.sh [-x HX]
set -euo pipefail
cd "$(dirname "$0")"
hx=../build/hx
[ "${1:-}" = -x ] && hx=$2
[ -x "$hx" ] || { echo "no engine at $hx (build it: ninja -C build hx)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The press, the release over nothing and the end: 0.3 s of waiting in all.
printf 'after 0.1 down 40 52\nafter 0.1 up\nafter 0.1 quit\n' >"$work/menu.events"
# Milliseconds of a whole run.
time_run() {
  local t0 t1
  t0=$(date +%s%N)
  LINES=$1 HXEVENTS="$work/menu.events" timeout 300 "$hx" menus.hxs >/dev/null
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}
base=$(time_run 1)
printf '| lines | ms | µs per line |\n|---|---|---|\n'
for n in 2048 8192 32768; do
  t=$(( $(time_run "$n") - base ))
  awk -v n="$n" -v t="$t" 'BEGIN { printf "| %d | %d | %.1f |\n", n, t, t * 1000 / n }'
done
