#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once plain,
# once under AddressSanitizer + UndefinedBehaviorSanitizer; then builds the
# Windows screen saver and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== plain build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" >/dev/null
(cd build && ctest --output-on-failure -j 1 -LE windows)

echo "== sanitized build (ASan + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDAISY_SANITIZE=ON -DLUMIDAISY_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" >/dev/null
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j 1)

echo "== Windows build, tested under Wine"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
bash scripts/build-windows.sh build-win >/dev/null
cmake -S . -B build -DLUMIDAISY_WIN_DIR="$PWD/build-win" >/dev/null
cmake --build build -j "$jobs" --target test_windows test_windows_monitors test_windows_installer >/dev/null
(cd build && ctest --output-on-failure -j 1 -L windows)
