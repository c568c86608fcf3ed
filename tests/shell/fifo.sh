#!/usr/bin/env bash
# A plain script read from a named pipe, which reports no size and cannot seek back over
# the bytes read to look for the stack marker, runs whole: the short form and one far
# longer than the part read first.
# Usage: fifo.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
mkfifo pipe
failures=0

# run NAME SCRIPT EXPECTED: the engine reads SCRIPT through the pipe and prints EXPECTED.
run() {
  printf '%s' "$2" >pipe &
  local got
  got=$(timeout 20 "$hx" "$work/pipe" 2>&1 </dev/null)
  wait
  if [ "$got" != "$3" ]; then
    echo "FAILED: $1: got [$got], expected [$3]"
    failures=$((failures + 1))
  fi
}

run short $'on startUp\n  put "through a pipe"\nend startUp\n' "through a pipe"
long=$'on startUp\n'
for ((i = 0; i < 2000; i++)); do long+=$'  add 1 to n\n'; done
long+=$'  put n\nend startUp\n'
run long "$long" 2000

[ "$failures" -eq 0 ] || exit 1
exit 0
