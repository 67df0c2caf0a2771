#!/usr/bin/env bash
# Printing: a 200-page text file through the print worker to a private cupsd's cups-pdf queue, in
# sheets per second beside `lp` sending the same file to the same queue; and the worker's peak
# memory against the document's size plus 100 MiB.
#
# Usage: tools/bench/print.sh   (RUNS sets the number of runs, KORVIA_EXE the executable)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench print
