#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a short, fixed time, starting from its seeds.
# usage: run-fuzz.sh BUILD-DIR [SECONDS]; fails when a target finds a fault.
set -euo pipefail
build="$1"
seconds="${2:-20}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
status=0
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  name="${name#fuzz_}"
  corpus="$(mktemp -d)"
  [ -d "$root/tests/data/$name" ] && cp "$root/tests/data/$name"/* "$corpus"/ 2>/dev/null || true
  artifacts="$(mktemp -d)"
  echo "fuzz $name: ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$artifacts/" "$corpus" >"$artifacts/log" 2>&1; then
    tail -40 "$artifacts/log"
    echo "fuzz $name: FAILED (input kept in $artifacts)"
    status=1
  else
    rm -rf "$artifacts"
  fi
  rm -rf "$corpus"
done
exit $status
