#!/usr/bin/env bash
# Builds the engine with the sanitizers and runs every test, unit and script alike.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# The readers of outside bytes, fuzzed for a short, fixed time.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHX_FUZZ=ON \
  -DHX_TESTS=OFF >/dev/null
ninja -C build-fuzz
./tests/fuzz/run-fuzz.sh build-fuzz 20
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON >/dev/null
ninja -C build-test
cd build-test
ctest --output-on-failure -j "$(nproc)"
