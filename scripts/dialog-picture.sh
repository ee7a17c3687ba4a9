#!/usr/bin/env bash
# Takes the picture of the settings dialog shown in the README: runs
# "lumidaisy /c" on a private Xvfb with a fresh data folder and saves its
# window as docs/dialog.png. Needs a build in build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"

APPDATA="$tmp" "$root/build/lumidaisy" /c &
app=$!
win=""
for _ in $(seq 100); do
  win="$(xdotool search --onlyvisible --name '^Dialog$' 2>/dev/null | head -n1 || true)"
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no dialog window" >&2; exit 1; }
sleep 1   # let it finish drawing
import -window "$win" png:- | convert png:- -strip "$root/docs/dialog.png"
xdotool mousemove --window "$win" 3 3 key Escape
wait "$app" || true
app=""
echo "Wrote $root/docs/dialog.png"
