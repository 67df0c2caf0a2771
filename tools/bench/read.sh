#!/usr/bin/env bash
# Read throughput: a 1 GiB file read through the file handle the web process holds (readInto), in
# 256 KiB and 16 MiB ranges, beside a raw pread loop of the same ranges in the same run (and the
# engine fetching the file in the background, with its threads' processor time); and the
# channel's read_file_range (the fallback) in 256 KiB and 64 MiB ranges beside dd. Page cache warm.
#
# Usage: tools/bench/read.sh   (RUNS sets the number of passes, KORVIA_EXE the executable;
# KORVIA_EXE_OTHER names another build measured right before it, for before/after figures)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
if [[ -n "${KORVIA_EXE_OTHER:-}" ]]; then
  echo "== $KORVIA_EXE_OTHER (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  KORVIA_EXE="$KORVIA_EXE_OTHER" run_ts_bench read
  echo "== ${KORVIA_EXE:-build/korvia-viewer} (load: $(cut -d' ' -f1-3 /proc/loadavg))"
fi
run_ts_bench read
