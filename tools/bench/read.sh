#!/usr/bin/env bash
# Read throughput: a 1 GiB file read through the file handle the web process holds (readInto), in
# 256 KiB and 16 MiB ranges, beside a raw pread loop of the same ranges in the same run; and the
# channel's read_file_range (the fallback) in 256 KiB and 64 MiB ranges beside dd. Page cache warm.
#
# Usage: tools/bench/read.sh   (RUNS sets the number of passes, KORVIA_EXE the executable)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench read
