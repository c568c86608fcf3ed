#!/usr/bin/env bash
# Builds the engine with the sanitizers and runs every test, unit and script alike, then
# runs the fuzz targets of the readers of outside bytes for a fixed short time each
# (scripts/fuzz.sh). Ends with the summary of both.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON -DHX_TESTS=ON >/dev/null
ninja -C build-test
status=0
(cd build-test && ctest --output-on-failure -j "$(nproc)") | tee build-test/ctest.log || status=1
./scripts/fuzz.sh | tee build-test/fuzz.log || status=1
echo
echo "== summary"
grep -E "tests passed|tests failed" build-test/ctest.log || echo "ctest did not finish"
grep -E "^fuzz " build-test/fuzz.log || echo "the fuzz run did not finish"
exit $status
