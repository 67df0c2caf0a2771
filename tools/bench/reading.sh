#!/usr/bin/env bash
# Reading a 2000-page file: launch to first page drawn, and the web process's resident memory
# after page 1, after scrolling to the last page and back, over two passes.
#
# Usage: tools/bench/reading.sh   (RUNS sets the number of launches, KORVIA_EXE the executable)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench reading
