#!/usr/bin/env bash
# Installs the Debian packages the build needs. Safe to run again: it installs only what is missing.
set -euo pipefail
# One package a line, sorted, so that additions merge cleanly.
packages=(
  clang
  cmake
  ffmpeg
  fonts-dejavu-core
  fonts-liberation2
  g++
  g++-mingw-w64-i686
  g++-mingw-w64-x86-64
  giflib-tools
  hfsutils
  libavcodec-dev
  libavformat-dev
  libavutil-dev
  libbenchmark-dev
  libclang-rt-dev
  libfontconfig-dev
  libfreetype-dev
  libgtest-dev
  libjpeg-dev
  libjpeg-turbo-progs
  libpcre2-dev
  libpng-dev
  libsdl2-dev
  libswresample-dev
  libswscale-dev
  libx11-dev
  macutils
  netcat-openbsd
  netpbm
  ninja-build
  pkg-config
  poppler-utils
  python3
  python3-pil
  socat
  sox
  wine
  wine64
  x11-apps
  xauth
  xclip
  xdotool
  xvfb
  zlib1g-dev
)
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
