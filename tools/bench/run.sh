#!/usr/bin/env bash
# Runs every benchmark beside this script (start-up, reading, rendering, search) and prints its
# figures. Benchmarks report medians over several runs; targets are printed beside the figures.
set -uo pipefail
cd "$(dirname "$0")/../.."
status=0
for bench in tools/bench/*; do
  name=$(basename "$bench")
  [ "$name" = run.sh ] && continue
  [ -x "$bench" ] || continue
  echo "== $name"
  "$bench" || { echo "$name failed"; status=1; }
done
exit $status
