#!/usr/bin/env bash
# Launch with a file to its first page on the screen, beside evince on the same file (see
# first-page.mjs). Runs on a private Xvfb and D-Bus bus.
#
# The probe reads the private X server's screen from its memory-mapped file (see first-page.mjs).
#
# Usage: bash tools/bench/firstpage.sh [runs]   (KORVIA_EXE overrides the executable; KORVIA_EXE_OTHER
# names another build measured in the same rounds, for before/after figures)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${KORVIA_EXE:-$root/build/korvia-viewer}"
runs="${1:-${RUNS:-5}}"
[[ -x "$exe" ]] || { echo "firstpage.sh: $exe not found; build first" >&2; exit 1; }
command -v evince >/dev/null || { echo "firstpage.sh: evince is not installed (tools/install-deps.sh)" >&2; exit 1; }

PRIVATE_DISPLAY_SCREEN_FILE=1
source "$root/tools/bench/private-display.bash"

node "$root/tools/bench/first-page.mjs" "$exe" "$runs" ${KORVIA_EXE_OTHER:+"$KORVIA_EXE_OTHER"}
