#!/usr/bin/env bash
# Installs what is missing, builds, and starts the screen saver full-screen
# on your X display. Move the mouse, press a mouse button or a key to end
# it; hold F12 while doing so to save a screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" >/dev/null

if [ -z "${DISPLAY:-}" ]; then
   cat >&2 <<MSG
lumidaisy: no X display (DISPLAY is not set), so the saver cannot start.
  Run this from a terminal inside your X desktop session, or point it at a
  display first, for example:   DISPLAY=:0 bash scripts/run.sh
  Without any display you can still render a picture of the scene:
    $root/build/lumidaisy-render lumidaisy.bmp
  ($root/build/lumidaisy-render --help lists its options.)
MSG
   exit 1
fi

set +e
"$root/build/lumidaisy" /s
code=$?
set -e
case $code in
   0) ;;
   1) echo "lumidaisy: could not open an 8-bit full-screen mode on $DISPLAY" >&2 ;;
   255) echo "lumidaisy: a full-screen saver of yours is already running" >&2 ;;
esac
exit $code
