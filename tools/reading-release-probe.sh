#!/usr/bin/env bash
# Asks a web process to give memory back, step by step, and prints its resident and anonymous memory
# after each step: what the allocators keep free, then what WebKit's own memory release (caches,
# then a full garbage collection) frees. For finding what a reading keeps.
#
# Usage: tools/reading-release-probe.sh PID
#   READING_PROBE=tools/reading-release-probe.sh tools/bench/reading.sh runs it on the benchmark's
#   web process after the rest.
set -euo pipefail
pid="${1:?usage: $0 PID}"
command -v gdb >/dev/null || { echo "gdb is not installed" >&2; exit 1; }

snapshot() {
  awk -v step="$1" '/^Rss:/ {rss = $2} /^Anonymous:/ {anon = $2}
    END {printf "release %s: rss %.1f MiB; Anonymous %.1f MiB\n", step, rss / 1024, anon / 1024}' \
    "/proc/$pid/smaps_rollup"
}

# Runs the calls on the main thread, which waits in its event loop while gdb holds the process.
call() {
  local args=()
  for expression in "$@"; do args+=(-ex "call $expression"); done
  # The engine stops its threads with SIGUSR1 to collect garbage: gdb must let it through.
  timeout 300 gdb -p "$pid" -batch -nx -ex 'set confirm off' -ex 'handle SIGUSR1 SIGUSR2 SIGPWR nostop noprint pass' \
    -ex 'thread 1' "${args[@]}" \
    -ex detach >/dev/null 2>&1 || echo "gdb could not make the call" >&2
  sleep 2
}

handler="((void*(*)())'_ZN3WTF21MemoryPressureHandler9singletonEv')()"
release="'_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE'"
snapshot "before"
call "(void)'_ZN3WTF27releaseFastMallocFreeMemoryEv'()"
snapshot "of WebKit's allocator's free memory"
call "(int)malloc_trim(0)"
snapshot "of the system allocator's free memory"
call "(void)$release($handler, 0, 1)"
snapshot "of caches (non-critical)"
call "(void)$release($handler, 1, 1)"
snapshot "of caches and garbage (critical, with a full collection)"
