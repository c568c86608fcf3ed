#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each one for a fixed short
# time, all at once, over its seeds. Fails when any target finds a crash, a leak or a hang.
#
# A target is tests/fuzz/NAME_fuzz.cpp; its seeds are tests/fuzz/corpus/NAME/ when that
# folder exists, plus what seeds() below makes for it. Fuzzing never writes into the
# repository: every run works on a copy of its seeds.
#   scripts/fuzz.sh [SECONDS]   (default 20 for each target; $HXFUZZ_SECONDS also sets it)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${HXFUZZ_SECONDS:-20}}

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHX_FUZZ=ON \
  -DHX_TESTS=OFF >/dev/null
names=()
for f in tests/fuzz/*_fuzz.cpp; do
  n=$(basename "$f" _fuzz.cpp)
  names+=("$n")
done
ninja -C build-fuzz hxmkstack "${names[@]/#/hx_fuzz_}" >/dev/null

# The shared HyperCard stacks: shared/testdata/hcstacks in the nearest folder above.
hcstacks() {
  local d=$PWD
  while [ "$d" != / ]; do
    d=$(dirname "$d")
    [ -f "$d/shared/testdata/hcstacks/Home.stack" ] && { echo "$d/shared/testdata/hcstacks"; return; }
  done
  echo "no shared/testdata/hcstacks above $PWD" >&2
  return 1
}

# Seeds made at run time, for targets whose inputs are better written by the project's own
# writers than kept as files.
seeds() {
  local name=$1 dir=$2
  case $name in
  stackfile)
    printf 'on startUp\n  put 1\nend startUp\n' >"$dir/script.txt"
    build-fuzz/hxmkstack "$dir/plain.hx" --name Plain --card One
    build-fuzz/hxmkstack "$dir/controls.hx" --name Full --script "$dir/script.txt" \
      --card One --card Two --controls --substack Sub --card Three
    build-fuzz/hxmkstack "$dir/home.hx" --home --name Home --substack A --substack B
    build-fuzz/hxmkstack "$dir/backgrounds.hx" --name Backgrounds --card One \
      --card-script "$dir/script.txt" --card Two --background Bg --background-script \
      "$dir/script.txt" --background Other --controls
    # Stacks bigger than the few KB the target reads them through, so that its window
    # slides: a field of more lines than are read at once (the rest is read in bands), a
    # long script, and many cards each with a field and a button.
    awk 'BEGIN { for (i = 1; i <= 3000; i++) printf "line %d %s\n", i, substr("the quick brown fox jumps over", 1, i % 31) }' \
      >"$dir/lines.txt"
    head -c 300 "$dir/lines.txt" >"$dir/few.txt"
    build-fuzz/hxmkstack "$dir/lines.hx" --name Lines --card One --field Text --field-text \
      "$dir/lines.txt" --background Bg --field Shared --field-text "$dir/few.txt"
    awk 'BEGIN { for (i = 1; i <= 700; i++) printf "on h%d\n  put %d into x\nend h%d\n", i, i, i }' \
      >"$dir/long.txt"
    build-fuzz/hxmkstack "$dir/longscript.hx" --name Long --script "$dir/long.txt" --card One \
      --card-script "$dir/long.txt" --card Two
    local cards=() i
    for i in $(seq 1 80); do
      cards+=(--card "C$i" --field "F$i" --field-text "$dir/few.txt" --button "B$i")
    done
    build-fuzz/hxmkstack "$dir/cards.hx" --name Cards "${cards[@]}"
    rm "$dir/script.txt" "$dir/lines.txt" "$dir/few.txt" "$dir/long.txt"
    # The same stacks without their headers, for the fixed header of inputs with an even
    # first byte.
    for f in "$dir"/*.hx; do
      { printf '\0'; tail -c +256 "$f"; } >"${f%.hx}.records"
    done
    ;;
  buttons)
    # Button records after their tag, laid out by hand from the record's fields: a
    # standard button with a label and a hilite, then an option menu with menu text,
    # history, margins and an accelerator (first byte 0: version 2.4; 2: version 2.3).
    printf '\000\000\000\000\001\000\002B\000\340\145\253\140\000\000\000\000\000\000'\
'\000\012\000\012\000\120\000\024\000\003Go\000\000\000\001\000\000\000\000\000'\
'\000\000\011\000\000\000\000\001\000' >"$dir/plain.record"
    printf '\000\000\000\000\002\000\002O\000\340\205\053\145\000\000\000\000\000\000'\
'\000\012\000\012\000\120\000\024\000\001\000\002\000\003\000\004\000\000'\
'\000\004a\nb\000\021\010\000\002\000\006Cmd+K\000\000\153\002\001\000' >"$dir/option.record"
    printf '\002\000\000\000\003\000\002I\000\342\105\253\140\000\000\000\000\000\000'\
'\000\000\000\000\000\050\000\024\000\000\000\007\000\000\000\010\000\000'\
'\001\000\000\000\000\000\000\000\000' >"$dir/old.record"
    ;;
  bmap)
    # The pictures of the shared Home stack, each a block after the byte that picks format 2
    # (without the shared files the committed seeds stand alone).
    hcstacks >/dev/null 2>&1 || return 0
    /usr/bin/python3 - "$(hcstacks)/Home.stack" "$dir" <<'PY'
import struct, sys
data, n, at = open(sys.argv[1], 'rb').read(), 0, 0
while at + 8 <= len(data):
    size, kind = struct.unpack('>I4s', data[at:at + 8])
    if kind == b'BMAP':
        open('%s/bmap%d' % (sys.argv[2], n), 'wb').write(b'\0' + data[at:at + size])
        n += 1
    if kind == b'TAIL' or size < 8:
        break
    at += size
PY
    ;;
  hcimport)
    # The shared HyperCard stacks, and Home with its resource fork as MacBinary.
    hcstacks >/dev/null 2>&1 || return 0
    cp "$(hcstacks)"/*.stack "$dir"/
    /usr/bin/python3 - "$(hcstacks)" "$dir/home.bin" <<'PY'
import struct, sys
data = open(sys.argv[1] + '/Home.stack', 'rb').read()
rsrc = open(sys.argv[1] + '/Home.rsrc', 'rb').read()
header = bytearray(128)
header[1] = 10
header[2:12] = b'Home.stack'
header[65:73] = b'STAKWILD'
header[83:91] = struct.pack('>II', len(data), len(rsrc))
pad = b'\0' * (-len(data) % 128)
open(sys.argv[2], 'wb').write(bytes(header) + data + pad + rsrc)
PY
    ;;
  pict)
    cp tests/data/pict/*.pict "$dir"/
    ;;
  gif | png | jpeg | bmp | xbm | xpm | pnm)
    # The real image files of shared/testdata, beside the repository or its work trees.
    local images="" ext
    for images in ../shared/testdata/images ../../shared/testdata/images ""; do
      [ -d "$images" ] && break
    done
    case $name in
    jpeg) ext=jpg ;;
    pnm) ext='p[bgp]m' ;;
    *) ext=$name ;;
    esac
    if [ -n "$images" ]; then
      find "$images" -regex ".*\\.$ext" -size -64k -exec cp {} "$dir"/ \;
    fi
    ;;
  script)
    for f in tests/scripts/*/*.hxs; do
      cp "$f" "$dir/$(basename "$(dirname "$f")")-$(basename "$f")"
    done
    ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for n in "${names[@]}"; do
  mkdir -p "$work/$n"
  [ -d "tests/fuzz/corpus/$n" ] && cp -r "tests/fuzz/corpus/$n/." "$work/$n/"
  seeds "$n" "$work/$n"
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp build-fuzz/hx_fuzz_"$n" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/$n-" \
    "$work/$n" >"build-fuzz/fuzz-$n.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  n=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $n: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/fuzz-$n.log" | grep -o '[0-9]*$') runs, no findings"
  else
    echo "fuzz $n: FAILED (build-fuzz/fuzz-$n.log)"
    tail -40 "build-fuzz/fuzz-$n.log"
    failed=1
  fi
done
exit $failed
