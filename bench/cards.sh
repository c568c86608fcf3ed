#!/usr/bin/env bash
# Times the main operations of the engine over stacks of 2,000 to 50,000 cards, each card
# with three background fields of about 130 bytes, and prints a table: making the cards by
# script, opening the file, "go next card" once per card headless and with the screen, one
# find over every card, sorting the cards by a field, and the memory a card costs. The
# stacks are written by the engine itself from a stack that hxmkstack makes. Linear work
# keeps the microseconds per card flat as the stack grows.
#   bench/cards.sh [-x HX] [N...]     (default 2000 20000 50000)
set -euo pipefail
cd "$(dirname "$0")"
hx=../build/hx
if [ "${1:-}" = -x ]; then hx=$2; shift 2; fi
mk=$(dirname "$hx")/hxmkstack
[ -x "$hx" ] || { echo "no engine at $hx (build it: ninja -C build hx hxmkstack)" >&2; exit 2; }
[ -x "$mk" ] || mk=../build/hxmkstack
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(2000 20000 50000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$mk" "$work/base.hx" --name Big --background Bg --field name --field addr --field note \
  --card c1
# With the screen: an event script that only waits, so the stack opens in a window.
printf 'after 600 quit\n' >"$work/wait.events"
hxabs=$(cd "$(dirname "$hx")" && pwd)/$(basename "$hx")
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
empty=$(peak "$hxabs" cardsmake.hxs 1 "$work/one.hx" "$work/base.hx")
printf '| cards | make | load | MB/s | go next | go next, screen | find | MB/s | sort | bytes per card (text) |\n'
printf '|---|---|---|---|---|---|---|---|---|---|\n'
for n in "${sizes[@]}"; do
  tmake=$("$hxabs" cardsmake.hxs "$n" "$work/s.hx" "$work/base.hx")
  read -r cards bytes tload tgo tfind tsort < <("$hxabs" cards.hxs "$work/s.hx")
  read -r _ _ _ tgoscreen _ _ < <(HXEVENTS="$work/wait.events" "$hxabs" cards.hxs "$work/s.hx")
  mem=$(peak "$hxabs" cards.hxs "$work/s.hx")
  size=$(stat -c %s "$work/s.hx")
  awk -v n="$cards" -v b="$bytes" -v m="$tmake" -v l="$tload" -v g="$tgo" -v gs="$tgoscreen" \
      -v f="$tfind" -v s="$tsort" -v mem="$mem" -v e="$empty" -v size="$size" 'BEGIN {
    printf "| %d | %d ms, %.1f µs/card | %d ms | %s | %d ms, %.1f µs/card | %d ms, %.1f µs/card | %d ms | %s | %d ms | %d (%d) |\n",
      n, m, m * 1000 / n, l, (l > 0 ? sprintf("%d", size / 1000 / l) : ">" int(size / 1000)),
      g, g * 1000 / n, gs, gs * 1000 / n, f, (f > 0 ? sprintf("%d", b / 1000 / f) : ">" int(b / 1000)),
      s, (mem - e) * 1024 / n, b / n }'
done
