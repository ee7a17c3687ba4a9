#!/usr/bin/env bash
# Writes the README's gallery, docs/gallery/*.gif: each style and the peace
# overlay as a small animated loop of its palette cycle, made by the render
# tool of a build with the default settings (the user's own settings file
# is not read).
#
#   bash scripts/make-gallery.sh [BUILD_DIR]      (default: build)
#
# The settings of each loop are the ones the README's gallery table lists;
# change both together.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
render="$build/lumidaisy-render"
out="$root/docs/gallery"
common=(--size 256x144 --loop --frames 16)

if [ ! -x "$render" ]; then
   echo "make-gallery: no render tool at $render; build first:" >&2
   echo "  cmake -S . -B build && cmake --build build --target lumidaisy-render" >&2
   exit 1
fi

# An empty settings folder: the loops show the defaults and the options.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" APPDATA="$home/appdata"

mkdir -p "$out"
for style in 0 1 2 3 4 5 6 7; do
   "$render" "${common[@]}" --style "$style" "$out/style-$style.gif"
done
"$render" "${common[@]}" --style 0 --image 1 "$out/peace.gif"
ls -l "$out"/*.gif | awk '{ printf "%8d  %s\n", $5, $NF }'
