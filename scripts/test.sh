#!/usr/bin/env bash
# Builds the engine with the sanitizers and runs every test, unit and script alike, then
# runs the fuzz targets of the readers of outside bytes for a fixed short time each.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON >/dev/null
ninja -C build-test
(cd build-test && ctest --output-on-failure -j "$(nproc)")

# The fuzz build uses clang's libFuzzer; its seeds are stacks of the test writer.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_FUZZ=ON \
  -DHX_TESTS=OFF >/dev/null
ninja -C build-fuzz hx_fuzz_stackfile hx_fuzz_pict hx_fuzz_htmltext hx_fuzz_eventscript hx_fuzz_objects hxmkstack
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
printf 'on startUp\n  put 1\nend startUp\n' >"$corpus/script.txt"
build-fuzz/hxmkstack "$corpus/plain.hx" --name Plain --card One
build-fuzz/hxmkstack "$corpus/controls.hx" --name Full --script "$corpus/script.txt" \
  --card One --card Two --controls --substack Sub --card Three
build-fuzz/hxmkstack "$corpus/home.hx" --home --name Home --substack A --substack B
build-fuzz/hxmkstack "$corpus/backgrounds.hx" --name Backgrounds --card One \
  --card-script "$corpus/script.txt" --card Two --background Bg --background-script \
  "$corpus/script.txt" --background Other --controls
rm "$corpus/script.txt"
# The same stacks without their headers, for the fixed header of inputs with an even first
# byte.
for f in "$corpus"/*.hx; do
  { printf '\0'; tail -c +256 "$f"; } >"${f%.hx}.records"
done
build-fuzz/hx_fuzz_stackfile -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" 2>build-fuzz/fuzz.log || { tail -50 build-fuzz/fuzz.log; exit 1; }
tail -3 build-fuzz/fuzz.log

# Pictures, seeded with the picture fixtures of the unit tests (tests/data/pict).
pictures=$(mktemp -d)
trap 'rm -rf "$corpus" "$pictures"' EXIT
cp tests/data/pict/*.pict "$pictures"/
build-fuzz/hx_fuzz_pict -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$pictures" 2>build-fuzz/fuzz-pict.log || { tail -50 build-fuzz/fuzz-pict.log; exit 1; }
tail -3 build-fuzz/fuzz-pict.log

# htmlText, seeded with the inputs of tests/fuzz/corpus/htmltext.
html=$(mktemp -d)
trap 'rm -rf "$corpus" "$pictures" "$html"' EXIT
cp tests/fuzz/corpus/htmltext/* "$html"/
build-fuzz/hx_fuzz_htmltext -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$html" 2>build-fuzz/fuzz-htmltext.log || { tail -50 build-fuzz/fuzz-htmltext.log; exit 1; }
tail -3 build-fuzz/fuzz-htmltext.log

# Event scripts, seeded with the inputs of tests/fuzz/corpus/eventscript.
events=$(mktemp -d)
trap 'rm -rf "$corpus" "$pictures" "$html" "$events"' EXIT
cp tests/fuzz/corpus/eventscript/* "$events"/
build-fuzz/hx_fuzz_eventscript -max_total_time=15 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$events" 2>build-fuzz/fuzz-eventscript.log || { tail -50 build-fuzz/fuzz-eventscript.log; exit 1; }
tail -3 build-fuzz/fuzz-eventscript.log

# Card, group and per-card content records, seeded with records the engine wrote
# (tests/fuzz/corpus/objects).
records=$(mktemp -d)
trap 'rm -rf "$corpus" "$pictures" "$html" "$events" "$records"' EXIT
cp tests/fuzz/corpus/objects/* "$records"/
build-fuzz/hx_fuzz_objects -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$records" 2>build-fuzz/fuzz-objects.log || { tail -50 build-fuzz/fuzz-objects.log; exit 1; }
tail -3 build-fuzz/fuzz-objects.log
