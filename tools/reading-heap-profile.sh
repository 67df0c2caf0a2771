#!/usr/bin/env bash
# Runs the reading benchmark (tools/bench/reading.sh) with heaptrack attached to the web process, to
# find what a reading pass keeps. For profiling only: the web process runs without its sandbox, since
# inside it heaptrack's data pipe and library are out of reach.
#
# Usage: tools/reading-heap-profile.sh OUT_DIR
#   KORVIA_EXE names the executable (build/korvia-viewer by default); READING_PAGES and
#   READING_PASSES as for reading.sh (300 and 2 by default here: the profile runs slowly);
#   SYSTEM_MALLOC=1 routes WebKit's own allocator to the system's, so that heaptrack sees its
#   allocations too (the figures then differ from a normal run).
# Writes OUT_DIR/bench.txt (the benchmark's lines), OUT_DIR/heaptrack.zst and, from it,
# OUT_DIR/massif.txt (heap consumption over time) and OUT_DIR/leaks.txt (what was still held when the
# web process ended, by call stack). Stacks into WebKit need its debugging symbols to be named.
set -euo pipefail
out="${1:?usage: $0 OUT_DIR}"
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$(realpath "${KORVIA_EXE:-$root/build/korvia-viewer}")"
command -v heaptrack >/dev/null || { echo "heaptrack is not installed" >&2; exit 1; }
mkdir -p "$out"
out="$(realpath "$out")"

extra=()
[[ "${SYSTEM_MALLOC:-0}" == 1 ]] && extra+=(Malloc=1)
env "${extra[@]}" WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 KORVIA_EXE="$exe" RUNS=1 \
  READING_PAGES="${READING_PAGES:-300}" READING_PASSES="${READING_PASSES:-2}" \
  bash "$root/tools/bench/reading.sh" >"$out/bench.txt" 2>&1 &
bench=$!

# The web process of this run: a child of this executable, started without the sandbox.
web=""
for _ in $(seq 1 1200); do
  for pid in $(pgrep -x WebKitWebProces || true); do
    parent="$(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null || true)"
    [[ -n "$parent" && "$(readlink "/proc/$parent/exe" 2>/dev/null)" == "$exe" ]] || continue
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null |
      grep -qx 'WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1' && web="$pid"
  done
  [[ -n "$web" ]] && break
  kill -0 "$bench" 2>/dev/null || break
  sleep 0.5
done
if [[ -z "$web" ]]; then
  echo "the web process was not found" >&2
  wait "$bench" || true
  exit 1
fi

# heaptrack takes its options before -p and adds the compression suffix to the output name.
heaptrack -o "$out/heaptrack" -p "$web" >"$out/heaptrack.log" 2>&1 &
profiler=$!
status=0
wait "$bench" || status=$?
wait "$profiler" || true
[[ -s "$out/heaptrack.zst" ]] || { echo "heaptrack wrote no data; see $out/heaptrack.log" >&2; exit 1; }
heaptrack_print -f "$out/heaptrack.zst" --print-peaks 0 --print-allocators 0 --print-temporary 0 \
  --print-leaks 1 -n 20 -s 12 >"$out/leaks.txt" 2>&1
heaptrack_print -f "$out/heaptrack.zst" --print-leaks 0 --print-peaks 0 --print-allocators 0 \
  --print-temporary 0 -M "$out/massif.txt" >/dev/null 2>&1
grep -E '^reading_web' "$out/bench.txt" || true
tail -n 6 "$out/leaks.txt"
exit "$status"
