#!/usr/bin/env bash
# Markup: a page carrying 1000 items against the same page without markup (canvas path and vector
# overlay, in Chromium), and one markup edit on a 2000-page document carrying 5000 items.
#
# Usage: tools/bench/markup.sh   (RUNS sets the number of runs)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench markup
