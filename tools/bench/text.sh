#!/usr/bin/env bash
# Layout of a 2000-character mixed Arabic/Latin text box with its fonts loaded, beside HarfBuzz
# shaping the same text as one buffer.
#
# Usage: tools/bench/text.sh   (RUNS sets the number of runs)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench text
