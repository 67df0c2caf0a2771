# Sourced by the benchmark wrappers beside it (not run on its own, so not executable): runs one
# TypeScript benchmark of ui/tests/bench in the real program and prints its figure lines.
#
# run_ts_bench NAME   runs ui/tests/bench/NAME.bench.ts; exits non-zero when it could not measure
# (the run failed, or a figure came out as NaN). Missed targets are reported, never a failure.
# KORVIA_EXE overrides the executable; RUNS sets the number of runs a benchmark repeats.

run_ts_bench() {
  local name="$1"
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  local exe="${KORVIA_EXE:-$root/build/korvia-viewer}"
  [[ -x "$exe" ]] || { echo "$name: $exe not found; build first" >&2; return 1; }

  local out log status=0
  out="$(mktemp)"
  log="$(mktemp)"
  (cd "$root/ui" && KORVIA_EXE="$exe" KORVIA_BENCH_OUT="$out" \
    npx vitest run --config vitest.bench.config.ts "tests/bench/$name.bench.ts" >"$log" 2>&1) ||
    status=$?
  cat "$out"
  if ((status != 0)); then
    echo "$name: the benchmark run failed; its log ends with:" >&2
    tail -n 40 "$log" >&2
  elif ! [[ -s "$out" ]]; then
    echo "$name: no figures were reported" >&2
    status=1
  elif grep -q 'median=NaN' "$out"; then
    status=1
  fi
  rm -f "$out" "$log"
  return "$status"
}
