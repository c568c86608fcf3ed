#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each one briefly over a
# scratch copy of its seed corpus (tests/fuzz/corpus/NAME/). FUZZ_SECONDS sets the time per
# target (default 20); a crash, leak or time-out fails the run and leaves the input in
# build-fuzz/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
seconds=${FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DHX_FUZZ=ON -DHX_TESTS=OFF >/dev/null
targets=()
for source in tests/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
ninja -C build-fuzz -j "${FUZZ_JOBS:-4}" "${targets[@]}"
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  cp -r "tests/fuzz/corpus/$name/." "$scratch/"
  echo "fuzzing $name for ${seconds}s"
  (cd build-fuzz/fuzz && "./$target" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -max_len=65536 -print_final_stats=0 "$scratch" >/dev/null 2>"$target.log") || {
    tail -40 "build-fuzz/fuzz/$target.log"
    exit 1
  }
  rm -rf "$scratch"
done
echo "fuzzing passed"
