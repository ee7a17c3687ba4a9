#!/usr/bin/env bash
# Builds Allegro 4.4.3.1 for 64-bit Windows, static, from Debian's own
# source package, with the project's fixes from platform/win32/allegro-patches.
#
#   bash scripts/build-allegro-win.sh [BUILD_DIR]      (default: build-win)
#
# The result (include/, lib/liballeg.a) is kept in the user's cache folder,
# ${XDG_CACHE_HOME:-$HOME/.cache}/lumidaisy/allegro-win/<key>/, where the key
# is the hash of the source tarball's SHA-256, the patches and the toolchain
# file: any build folder and any checkout reuse it, and a changed patch
# builds a new one. The folder's name is printed on the last line. A build
# already in BUILD_DIR/deps/allegro-<sha256>/ with the same patches (as
# earlier versions of this script made) is taken into the cache instead of
# being rebuilt. The source comes through apt with a private deb-src copy of
# this machine's apt sources: the system's apt configuration is neither read
# for sources nor changed. Two runs at once wait for each other.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-win}")"
jobs="${JOBS:-$(nproc)}"

tarball=allegro4.4_4.4.3.1.orig.tar.gz
sha256=ec19dbc9a021244582b4819b3583ee594b50141f9fcf6944a4ed8069cbf8d4d4
patches="$root/platform/win32/allegro-patches"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/lumidaisy/allegro-win"

# The patches are part of the cache's identity: a changed patch rebuilds.
stamp="$(cat "$patches"/*.patch "$root/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-16)"
key="$( (echo "$sha256"; cat "$patches"/*.patch "$root/cmake/mingw-w64-x86_64.cmake") | sha256sum | cut -c1-24)"
prefix="$cache/$key"
deps="$cache/source"
old="$build/deps/allegro-$sha256"

mkdir -p "$cache" "$deps"
exec 9>"$cache/.lock"
flock 9

if [ -f "$prefix/lib/liballeg.a" ]; then
   echo "$prefix"
   exit 0
fi
if [ -f "$old/lib/liballeg.a" ] && [ "$(cat "$old/.patches" 2>/dev/null)" = "$stamp" ]; then
   rm -rf "$prefix.new"
   cp -a "$old" "$prefix.new"
   mv "$prefix.new" "$prefix"
   echo "$prefix"
   exit 0
fi
if [ ! -f "$deps/$tarball" ] && [ -f "$build/deps/$tarball" ]; then
   cp "$build/deps/$tarball" "$deps/$tarball"
fi

work="$cache/work-$key"
rm -rf "$work"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# fetch_source:
#  Downloads the orig tarball into $work/src through apt-get source with a
#  private deb-src list. apt-get exits non-zero because Debian's patch
#  archive is missing on the mirror; the tarball's hash decides instead.
fetch_source() {
   local apt="$work/apt" f n=0
   : > "$apt/sources.list"
   if [ -f /etc/apt/sources.list ]; then
      sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$apt/sources.list"
   fi
   for f in /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$apt/sources.list.d/$n.list"
      n=$((n + 1))
   done
   for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$n.sources"
      n=$((n + 1))
   done
   local opts=(
      -o "Dir::Etc::SourceList=$apt/sources.list"
      -o "Dir::Etc::SourceParts=$apt/sources.list.d"
      -o "Dir::State::Lists=$apt/lists"
      -o "Dir::Cache=$apt/cache"
      -o "APT::Sandbox::User=$(id -un)"
      -qq
   )
   apt-get "${opts[@]}" update >"$work/apt-update.log" 2>&1 || true
   (cd "$work/src" && apt-get "${opts[@]}" source --download-only allegro4.4) >"$work/apt-source.log" 2>&1 || true
}

if [ -f "$deps/$tarball" ] && echo "$sha256  $deps/$tarball" | sha256sum -c --status; then
   cp "$deps/$tarball" "$work/src/"
else
   fetch_source
fi
if [ ! -f "$work/src/$tarball" ]; then
   echo "build-allegro-win: apt did not deliver $tarball (see $work/apt-update.log, $work/apt-source.log)" >&2
   exit 1
fi
if ! echo "$sha256  $work/src/$tarball" | sha256sum -c --status; then
   echo "build-allegro-win: $tarball has the wrong SHA-256; refusing to build it" >&2
   exit 1
fi
cp "$work/src/$tarball" "$deps/$tarball"

tar -xzf "$work/src/$tarball" -C "$work/src"
srcdir="$work/src/allegro-4.4.3.1"
for p in "$patches"/*.patch; do
   patch -s -p1 -d "$srcdir" < "$p"
done

rm -rf "$prefix" "$prefix.new"
cmake -S "$srcdir" -B "$work/build" \
   -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
   -DCMAKE_BUILD_TYPE=Release \
   -DCMAKE_INSTALL_PREFIX="$prefix.new" \
   -DSHARED=OFF \
   -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
   -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF \
   -DWANT_DOCS=OFF -DWANT_DOCS_MAN=OFF \
   -DCMAKE_C_FLAGS="-w" >"$work/cmake.log" 2>&1 \
   || { tail -n 30 "$work/cmake.log" >&2; exit 1; }
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 \
   || { tail -n 30 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 \
   || { tail -n 30 "$work/install.log" >&2; exit 1; }
echo "$stamp" > "$prefix.new/.patches"
mv "$prefix.new" "$prefix"
rm -rf "$work"
echo "$prefix"
