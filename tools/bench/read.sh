#!/usr/bin/env bash
# Read throughput: a 1 GiB file read with read_file_range through the web view's channel, in
# 256 KiB and in 64 MiB ranges, beside the raw read of the same file (dd, page cache warm).
#
# Usage: tools/bench/read.sh   (RUNS sets the number of passes, KORVIA_EXE the executable)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench read
