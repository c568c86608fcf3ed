#!/usr/bin/env bash
# Builds the engine with the sanitizers and runs every test, unit and script alike.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON >/dev/null
ninja -C build-test
cd build-test
ctest --output-on-failure -j "$(nproc)"
