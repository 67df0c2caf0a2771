#!/usr/bin/env bash
# Launch with a file to its first page on the screen, beside evince on the same file (see
# first-page.mjs). Runs on a private Xvfb and D-Bus bus.
#
# Not executable, so `make bench` leaves it out: on this machine's Xvfb, screenshots of the web view
# come out blank (its pages are drawn outside what the X server can read back), so our program's
# page is never seen. Run it by hand with bash where screenshots show the page.
#
# Usage: bash tools/bench/firstpage.sh [runs]   (KORVIA_EXE overrides the executable)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${KORVIA_EXE:-$root/build/korvia-viewer}"
runs="${1:-${RUNS:-5}}"
[[ -x "$exe" ]] || { echo "firstpage.sh: $exe not found; build first" >&2; exit 1; }
command -v evince >/dev/null || { echo "firstpage.sh: evince is not installed (tools/install-deps.sh)" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/bus" ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

node "$root/tools/bench/first-page.mjs" "$exe" "$runs"
