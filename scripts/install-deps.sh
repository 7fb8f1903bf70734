#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang-format clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libblkid-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libcairo2-dev libpango1.0-dev
  fonts-dejavu-core
  xvfb xauth
  genisoimage poppler-utils
  libqpdf-dev
  qpdf
  libharfbuzz-dev
  libfontconfig-dev
  libdeflate-dev
  hyperfine
  cups-filters
  enscript
  ghostscript
  time
  libdvdread-dev
  dvdauthor
  ffmpeg
  libmpv-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
