#!/usr/bin/env bash
# Builds the engine at build/hx and runs it with the given arguments (default: the shipped example).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DHX_TESTS=OFF >/dev/null
ninja -C build hx >/dev/null
[ $# -gt 0 ] || set -- examples/hello.hxs
exec ./build/hx "$@"
