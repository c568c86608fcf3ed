#!/usr/bin/env bash
# Installs the Debian packages the build needs. Safe to run again: it installs only what is missing.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev zlib1g-dev libpng-dev libjpeg-dev libpcre2-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 clang libclang-rt-dev
  libsdl2-dev xvfb xdotool xauth x11-apps
  giflib-tools libjpeg-turbo-progs netpbm poppler-utils python3-pil sox)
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
