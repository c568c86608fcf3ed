#!/usr/bin/env bash
# TCP echo servers on 127.0.0.1, the engine's against Python 3's asyncio, with the same
# client (socketclient.py) in turn: "line" is ROUNDS round trips of one line each (the
# engine: accept connections, read until return with message, write; socketecho.hxs),
# "bulk" MEGABYTES echoed back as they come (socketbulk.hxs). The client times from its
# connection to the last byte back; prints the median seconds of each side, the median of
# the pair-by-pair ratios engine/peer (lower is better) and the ratio of the fastest runs.
#
#   bench/sockets.sh [-n RUNS] [-x HX] [-r ROUNDS] [-m MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")"
runs=5
hx=../build/hx
rounds=20000
megabytes=200
while getopts n:x:r:m: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) hx=$OPTARG ;;
    r) rounds=$OPTARG ;;
    m) megabytes=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x HX] [-r ROUNDS] [-m MEGABYTES]" >&2; exit 2 ;;
  esac
done
[ -x "$hx" ] || { echo "no engine at $hx (build it: ninja -C build hx)" >&2; exit 2; }
python=$(command -v /usr/bin/python3 || command -v python3)
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# run MODE AMOUNT SERVER...: starts the server, which writes its port to $work/port, runs
# the client against it and prints the client's seconds.
run() {
  local mode=$1 amount=$2
  shift 2
  rm -f "$work/port"
  HXBENCH_PORT=$work/port "$@" >"$work/server.out" 2>&1 &
  server=$!
  for ((i = 0; i < 400; i++)); do
    [ -s "$work/port" ] && break
    sleep 0.025
  done
  [ -s "$work/port" ] || { echo "the server reported no port" >&2; cat "$work/server.out" >&2; exit 1; }
  "$python" socketclient.py "$mode" "$(cat "$work/port")" "$amount" ||
    { echo "$mode: the client failed" >&2; exit 1; }
  wait "$server" || { echo "$mode: the server failed" >&2; cat "$work/server.out" >&2; exit 1; }
  server=
}
minimum() { tr ' ' '\n' | grep . | sort -g | head -1; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); if (NR % 2) print v[m]; else printf "%.4f\n", (v[m] + v[m + 1]) / 2 }'; }

compare() {   # LABEL MODE AMOUNT SCRIPT
  local label=$1 mode=$2 amount=$3 script=$4 a b at="" bt="" ratios=""
  for ((r = 0; r < runs; r++)); do
    a=$(run "$mode" "$amount" "$hx" -u "$script")
    b=$(run "$mode" "$amount" "$python" socketpeer.py "$mode" "$work/port")
    at+=" $a" bt+=" $b"
    ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  done
  printf '%-12s %9s %9s %9.2f %9.2f\n' "$label" "$(median <<<"$at")" "$(median <<<"$bt")" \
    "$(median <<<"$ratios")" "$(awk -v a="$(minimum <<<"$at")" -v b="$(minimum <<<"$bt")" 'BEGIN { print a / b }')"
}

printf '%-12s %9s %9s %9s %9s\n' benchmark "hx s" "peer s" hx/peer fastest
compare "echo lines" line "$rounds" socketecho.hxs
compare "echo bulk" bulk "$megabytes" socketbulk.hxs
