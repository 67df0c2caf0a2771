#!/usr/bin/env bash
# Search in a 2000-page file through the search bar: first match shown, whole search, a second
# search with the text cached, beside `pdftotext file - | grep -c word` in the same run.
#
# Usage: tools/bench/search.sh   (RUNS sets the number of runs, KORVIA_EXE the executable)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench search
