#!/usr/bin/env bash
# Search through the search bar in a generated 2000-page file and in two real manuals: first match
# shown, whole first search, a second search with the text kept, a search after reopening the file,
# processor time per first search (by thread too), beside `pdftotext file - | grep -c word` in the
# same run.
#
# Usage: tools/bench/search.sh   (RUNS sets the number of runs, KORVIA_EXE the executable;
# KORVIA_EXE_OTHER names another build: the two then take turns, one run each per round, RUNS
# rounds, every run's lines printed under its build and the load average at its start)
set -euo pipefail
source "$(dirname "$0")/ts-bench.bash"
if [[ -z "${KORVIA_EXE_OTHER:-}" ]]; then
  run_ts_bench search
  exit
fi
this="${KORVIA_EXE:-$(cd "$(dirname "$0")/../.." && pwd)/build/korvia-viewer}"
status=0
for ((round = 1; round <= ${RUNS:-3}; round++)); do
  for exe in "$KORVIA_EXE_OTHER" "$this"; do
    echo "== round $round: $exe (load: $(cut -d' ' -f1-3 /proc/loadavg))"
    KORVIA_EXE="$exe" RUNS=1 run_ts_bench search || status=$?
  done
done
exit "$status"
