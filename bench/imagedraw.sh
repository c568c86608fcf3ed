#!/usr/bin/env bash
# A 1024 x 768 picture turned by 30 degrees and drawn blended at level 50 onto a
# background, by the engine (imagedraw_bench) and by a small C program doing the same work
# with the same formulas (imagedraw_peer.c, built here): both print the picture's size and
# the checksum of the drawing, which must agree; farm-bench prints the ratio engine/peer.
# Then the time a point of a 1,000-point brush stroke takes.
#
#   bench/imagedraw.sh [-n RUNS] [-x IMAGEDRAW_BENCH]
# IMAGEDRAW_BENCH is built by: cmake -S . -B build -G Ninja -DHX_TESTS=OFF -DHX_BENCH=ON &&
# ninja -C build imagedraw_bench
set -euo pipefail
cd "$(dirname "$0")"
runs=11
tool=../build/bench/imagedraw_bench
while getopts n:x: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) tool=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-x IMAGEDRAW_BENCH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "no imagedraw_bench at $tool" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/peer" imagedraw_peer.c -lm
mine=$("$tool")
peer=$("$work/peer")
echo "engine: $mine"
echo "peer:   $peer"
[ "$mine" = "$peer" ] || { echo "the drawings differ" >&2; exit 1; }
farm-bench -n "$runs" --vs "$work/peer" -- "$tool"
"$tool" stroke
