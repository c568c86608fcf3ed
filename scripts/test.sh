#!/usr/bin/env bash
# Builds the engine with the sanitizers and runs every test, unit and script alike, then
# fuzzes each reader of outside bytes for a short while (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON >/dev/null
ninja -C build-test
cd build-test
ctest --output-on-failure -j "$(nproc)"
cd ..
# Every reader of outside bytes is fuzzed briefly (FUZZ_SECONDS each; 0 skips).
if [ "${FUZZ_SECONDS:-20}" != 0 ]; then
  ./scripts/fuzz.sh
fi
