#!/usr/bin/env bash
# Installs what is missing, builds, and renders the default scene to
# lumidaisy.bmp in the current folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" >/dev/null

"$root/build/lumidaisy-render" "$@" lumidaisy.bmp
echo "Wrote $(pwd)/lumidaisy.bmp"
