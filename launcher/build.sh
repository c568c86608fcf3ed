#!/usr/bin/env bash
# Builds the launcher with Debian's mingw-w64 cross compiler: OUT/start.exe for 32-bit
# Windows (the deliverable) and, with --x86-64, OUT/start64.exe for 64-bit Windows.
# Usage: launcher/build.sh OUT [--x86-64]
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
build() {
  local arch=$1 exe=$2
  "$arch-windres" "$here/start.rc" -O coff -o "$out/$exe.res"
  # A GUI program, its run-time libraries linked in: it needs nothing beside it.
  "$arch-g++" -std=c++17 -O2 -Wall -Wextra -Werror -mwindows -static -s \
    -fno-exceptions -fno-rtti "$here/start.cpp" "$out/$exe.res" -o "$out/$exe"
  rm -f "$out/$exe.res"
}
build i686-w64-mingw32 start.exe
[ "${2:-}" = --x86-64 ] && build x86_64-w64-mingw32 start64.exe
exit 0
