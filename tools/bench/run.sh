#!/usr/bin/env bash
# Runs every benchmark beside this script (start-up, first page on screen, reading, rendering,
# search) and prints its figures. Benchmarks report medians over several runs; targets and the
# references they are compared with in the same run are printed beside the figures. Everything is
# also written to one report file, $BENCH_REPORT (build/bench-report.txt by default).
set -uo pipefail
cd "$(dirname "$0")/../.."
report="${BENCH_REPORT:-build/bench-report.txt}"
mkdir -p "$(dirname "$report")"
{
  echo "Korvia Viewer benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "machine: $(nproc) cores, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$report"
status=0
for bench in tools/bench/*; do
  name=$(basename "$bench")
  [ "$name" = run.sh ] && continue
  [ -x "$bench" ] || continue
  echo "== $name" | tee -a "$report"
  "$bench" 2>&1 | tee -a "$report"
  ((PIPESTATUS[0] == 0)) || { echo "$name failed" | tee -a "$report"; status=1; }
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$report"
echo "Report written to $report"
exit $status
