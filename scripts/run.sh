#!/usr/bin/env bash
# Builds the engine at build/hx and runs it with the given arguments (default: the shipped
# example stack, written by examples/make-example.sh and run without a user interface).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DHX_TESTS=OFF >/dev/null
ninja -C build hx hxmkstack >/dev/null
if [ $# -eq 0 ]; then
  examples/make-example.sh build/hxmkstack build/hello.hx
  set -- -u build/hello.hx
fi
exec ./build/hx "$@"
