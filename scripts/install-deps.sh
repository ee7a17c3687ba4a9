#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Lumidaisy need.
# Idempotent: says nothing and touches nothing when every package is present.
#
#   bash scripts/install-deps.sh [build|tests]
#
# With "build", only what building the Linux program, its tests and its
# benchmarks needs (compilers, libraries, headers, protocol files), so that
# a caller can start building while the rest comes in; with "tests", also
# what the Linux tests run (display servers, hosts, packaging tools), so
# that they can start while the Windows side (the cross compiler, NSIS,
# Wine, Xorg's dummy driver) comes in; without either, all.
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  liballegro4-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxss-dev
  libgtest-dev libbenchmark-dev libgif-dev
  libwayland-dev libxkbcommon-dev wayland-protocols librust-wayland-protocols-dev
)
test_packages=(
  xvfb xauth x11-utils xdotool x11-xserver-utils imagemagick
  xscreensaver xsecurelock xserver-xephyr valgrind
  dpkg-dev fakeroot util-linux lintian
  sway grim wtype swayidle weston
)
# The cross compiler of the win32 thread model only, the one the build uses
# (g++-mingw-w64-x86-64 would bring the posix one as well).
windows_packages=(
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 patch nsis
  wine wine64 fonts-wine
  xserver-xorg-core xserver-xorg-video-dummy
)

case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;
  tests) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  "") packages=("${build_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
  *) echo "usage: $0 [build|tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
