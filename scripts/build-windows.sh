#!/usr/bin/env bash
# Builds the Windows screen saver: build-win/lumidaisy.scr, cross-compiled
# with mingw-w64 on a static Allegro 4.4 for Windows (built once by
# scripts/build-allegro-win.sh and kept in the user's cache folder), and
# its installer build-win/lumidaisy-setup.exe (NSIS).
#
#   bash scripts/build-windows.sh [BUILD_DIR]      (default: build-win)
#
# Run the installer on Windows, or copy the .scr into C:\Windows\System32
# (or right-click it and choose Install) to use it as a Windows screen saver.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-win}")"
jobs="${JOBS:-$(nproc)}"

bash "$root/scripts/install-deps.sh"
allegro="$(bash "$root/scripts/build-allegro-win.sh" "$build" | tail -n1)"

cmake -S "$root" -B "$build" \
   -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
   -DCMAKE_BUILD_TYPE=Release \
   -DLUMIDAISY_ALLEGRO_DIR="$allegro" \
   -DLUMIDAISY_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
echo "$build/lumidaisy.scr"
