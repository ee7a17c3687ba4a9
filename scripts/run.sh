#!/usr/bin/env bash
# Installs what is missing, builds, and starts the screen saver full-screen
# on your X display, or on your Wayland session when there is no X display.
# Move the mouse, press a mouse button or a key to end it; hold F12 while
# doing so to save a screenshot.
#
# It builds in build/ with the build type the tests use (scripts/test.sh),
# so after the tests have run nothing is built again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

echo "installing the Debian packages that building needs (none after the first time)..."
bash "$root/scripts/install-deps.sh" build

echo "configuring $build (RelWithDebInfo, the build the tests use)..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "building the saver in $build (the first time this takes a few minutes)..."
cmake --build "$build" -j "$(nproc)" --target lumidaisy

backend=()
if [ -z "${DISPLAY:-}" ]; then
   if [ -n "${WAYLAND_DISPLAY:-}" ]; then
      backend=(--backend=wayland)
   else
      cat >&2 <<MSG
lumidaisy: no X display (DISPLAY is not set) and no Wayland session
  (WAYLAND_DISPLAY is not set), so the saver cannot start.
  Run this from a terminal inside your X desktop session, or point it at a
  display first, for example:   DISPLAY=:0 bash scripts/run.sh
  Without any display you can still render a picture of the scene:
    cmake --build $build --target lumidaisy-render
    $build/lumidaisy-render lumidaisy.bmp
  ($build/lumidaisy-render --help lists its options.)
MSG
      exit 1
   fi
fi

echo "starting the saver: move the mouse or press a key to end it"
set +e
"$build/lumidaisy" "${backend[@]}" /s
code=$?
set -e
where="${DISPLAY:-the Wayland display $WAYLAND_DISPLAY}"
case $code in
   0) ;;
   1) echo "lumidaisy: the saver could not show on $where (the line above says why)" >&2 ;;
   255) echo "lumidaisy: a full-screen saver of yours is already running" >&2 ;;
esac
exit $code
