#!/usr/bin/env bash
# Makes a standalone engine: a copy of the engine with a stack file appended, which the copy
# runs at start-up instead of a stack named on its command line.
#   scripts/make-standalone.sh ENGINE STACKFILE OUT
# The engine holds a marker of eight characters followed by "X"; the copy gets the offset of
# the appended stack in decimal after the marker instead, so it knows where its stack begins.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 ENGINE STACKFILE OUT" >&2; exit 2; }
engine=$1 stack=$2 out=$3
marker=ZYZYZYZY
matches=$(grep -obUa "${marker}X" "$engine" | cut -d: -f1)
count=$(printf '%s\n' "$matches" | grep -c . || true)
if [ "$count" -ne 1 ]; then
  echo "$0: $engine holds the standalone marker $count times, not once" >&2
  exit 1
fi
cp "$engine" "$out"
size=$(stat -c %s "$out")
# The digits and a NUL replace the "X"; the marker's slot is 32 bytes, zero-filled.
printf '%s\0' "$size" | dd of="$out" bs=1 seek=$((matches + ${#marker})) conv=notrunc status=none
cat "$stack" >> "$out"
chmod +x "$out"
