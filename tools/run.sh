#!/usr/bin/env bash
# Starts the viewer with the given PDF files. Without a display it runs on Xvfb, waits until the
# window shows and writes build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
EXE=$PWD/build/korvia-viewer
args=()
for f in "$@"; do args+=("$(realpath -m "$f")"); done

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$EXE" "${args[@]+"${args[@]}"}"
fi

echo "No display: starting on Xvfb; the screenshot goes to build/screenshot.png"
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
  "$0" "$@" 2>build/run.log &
  app=$!
  # The window is shown on the UI'"'"'s first frame; give it time to draw the first page too.
  for _ in $(seq 1 40); do
    sleep 0.5
    if xwininfo -root -tree 2>/dev/null | grep -q "Korvia Viewer"; then break; fi
  done
  sleep 8
  import -window root build/screenshot.png && echo "Wrote build/screenshot.png"
  kill $app 2>/dev/null; wait $app 2>/dev/null; true
' "$EXE" "${args[@]+"${args[@]}"}"
