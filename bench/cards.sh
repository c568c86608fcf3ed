#!/usr/bin/env bash
# Times the main operations of the engine over stacks of 2,000 to 50,000 cards, each card
# with three background fields of about 130 bytes, and prints a table: making the cards by
# script, opening the file (its rate also past what opening a stack of one card takes, the
# fonts' start), "go next card" once per card headless and with the screen, one
# find over every card, sorting the cards by a field, and the memory a card costs once the
# stack is open (the process's resident memory then, less that with a stack of one card). The
# stacks are written by the engine itself from a stack that hxmkstack makes. Linear work
# keeps the microseconds per card flat as the stack grows. A run that takes more than
# $CARDS_TIMEOUT seconds (default 300) is stopped and shows as a dash.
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
limit=${CARDS_TIMEOUT:-300}
run() { timeout "$limit" "$@" || true; }
export BASESTACK="$work/base.hx"
CARDS=1 STACK="$work/one.hx" "$hxabs" cardsmake.hxs >/dev/null
empty=$(ONLYLOAD=1 STACK="$work/one.hx" "$hxabs" cards.hxs)
# Opening a stack of one card: the start-up of the fonts (fontconfig reads its
# configuration) that the first card shown costs whatever the stack's size.
read -r _ _ tone _ < <(STACK="$work/one.hx" "$hxabs" cards.hxs)
printf '| cards | make | load | MB/s | MB/s past one card | go next | go next, screen | find | MB/s | sort | bytes per card (text) |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|\n'
for n in "${sizes[@]}"; do
  export STACK="$work/s.hx"
  tmake=$(CARDS=$n timeout $((limit * 2)) "$hxabs" cardsmake.hxs || true)
  read -r cards bytes tload tgo tfind tsort < <(run "$hxabs" cards.hxs) || true
  read -r _ _ _ tgoscreen _ _ < <(HXEVENTS="$work/wait.events" run "$hxabs" cards.hxs) || true
  mem=$(ONLYLOAD=1 run "$hxabs" cards.hxs)
  size=$(stat -c %s "$work/s.hx")
  awk -v n="$n" -v b="${bytes:-}" -v m="${tmake:-}" -v l="${tload:-}" -v g="${tgo:-}" \
      -v gs="${tgoscreen:-}" -v f="${tfind:-}" -v s="${tsort:-}" -v mem="$mem" -v e="$empty" \
      -v size="$size" -v one="$tone" 'function ms(t) { return t == "" ? "-" : sprintf("%d ms", t) }
    function per(t) { return t == "" ? "-" : sprintf("%d ms, %.1f µs/card", t, t * 1000 / n) }
    function rate(bytes, t) { return t == "" ? "-" : t > 0 ? sprintf("%d", bytes / 1000 / t) : ">" int(bytes / 1000) }
    BEGIN {
    printf "| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %d (%d) |\n", n, per(m), ms(l),
      rate(size, l), l == "" ? "-" : rate(size, l - one), per(g), per(gs), ms(f), rate(b, f), ms(s), (mem - e) * 1024 / n, b / n }'
  bytes="" tload="" tgo="" tfind="" tsort="" tgoscreen=""
done
