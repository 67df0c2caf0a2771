#!/usr/bin/env bash
# Saving: the PDF writer on a 500-page file with 1000 annotations and every page turned, beside
# qpdf rewriting the same file with object streams; the peak memory of saving a 200 MB file; and
# 256 MiB handed to save_file in the real program (save buffer and request body) beside a raw
# write and fsync.
#
# Usage: tools/bench/save.sh   (RUNS sets the number of runs)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
run_ts_bench save
