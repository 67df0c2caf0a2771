#!/usr/bin/env bash
# Document engine in the real program: open to first page drawn for a 1-page and a 2000-page file
# of the same page, bytes read before that page, and text extraction of all 2000 pages.
#
# Usage: tools/bench/engine.sh   (RUNS sets the number of runs, KORVIA_EXE the executable,
# KORVIA_EXE_OTHER another build measured in the same rounds, turn about; EXTRACTION_RUNS=0 leaves
# out the text extraction)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench engine
