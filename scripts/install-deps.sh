#!/usr/bin/env bash
# Installs the Debian packages the engine needs to build and run; with --test also the
# tools the tests, benchmarks and fuzzing use. Safe to run again: it installs only what is
# missing, as root or through sudo.
#   scripts/install-deps.sh [--test]
set -euo pipefail
# One package a line, sorted, so that additions merge cleanly.
packages=(
  cmake
  fonts-dejavu-core
  fonts-liberation2
  g++
  libavcodec-dev
  libavformat-dev
  libavutil-dev
  libfontconfig-dev
  libfreetype-dev
  libjpeg-dev
  libpcre2-dev
  libpng-dev
  libsdl2-dev
  libswresample-dev
  libswscale-dev
  libx11-dev
  ninja-build
  pkg-config
  zlib1g-dev
)
testpackages=(
  clang
  ffmpeg
  g++-mingw-w64-i686
  g++-mingw-w64-x86-64
  giflib-tools
  hfsutils
  libbenchmark-dev
  libclang-rt-dev
  libgtest-dev
  libjpeg-turbo-progs
  libxfixes3
  macutils
  netcat-openbsd
  netpbm
  openbox
  poppler-utils
  python3
  python3-pil
  socat
  sox
  twm
  wine
  wine64
  x11-apps
  x11-xserver-utils
  xauth
  xclip
  xdotool
  xvfb
)
case "${1:-}" in
  --test) packages+=("${testpackages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once: wait for the package lock instead of failing.
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
