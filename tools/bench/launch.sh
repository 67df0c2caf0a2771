#!/usr/bin/env bash
# Where launch time goes: process start, web process and page navigation, HTML, scripts, first
# paint, read from the page's own timings in the real program (see ui/tests/bench/launch.bench.ts).
#
# Usage: tools/bench/launch.sh   (RUNS sets the number of launches, KORVIA_EXE the executable)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench launch
