#!/usr/bin/env bash
# Reading a 2000-page file: launch to first page drawn, and the web process's resident memory
# after page 1, after scrolling to the last page and back, over two passes.
#
# Usage: tools/bench/reading.sh   (RUNS sets the number of launches, KORVIA_EXE the executable;
# KORVIA_EXE_OTHER names another build measured right before it, for before/after figures;
# READING_PAGES and READING_PASSES shorten or lengthen the reading for quicker looks, and
# SCROLL_SCREENS sets the screens scrolled per step; READING_PROBE names a command run with the web
# process's id after the rest, such as tools/reading-release-probe.sh; READING_CHECKPOINT one run
# with the id and the checkpoint's name at every checkpoint, such as tools/reading-heap-types.sh;
# READING_SMAPS_DIR a folder that gets the web process's smaps at every checkpoint)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
if [[ -n "${KORVIA_EXE_OTHER:-}" ]]; then
  echo "== $KORVIA_EXE_OTHER (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  KORVIA_EXE="$KORVIA_EXE_OTHER" run_ts_bench reading
  echo "== ${KORVIA_EXE:-build/korvia-viewer} (load: $(cut -d' ' -f1-3 /proc/loadavg))"
fi
run_ts_bench reading
