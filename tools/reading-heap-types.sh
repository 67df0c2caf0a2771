#!/usr/bin/env bash
# What WebKit's own allocator holds in a web process, by kind of object: the allocator keeps a heap
# per C++ type (WebCore::HTMLCanvasElement, WebCore::WebAnimation, ...) beside its common heap, so a
# count that grows from one reading pass to the next names what the pass left behind. The
# allocator's status report is asked for through gdb and written to a file.
#
# Usage: tools/reading-heap-types.sh PID NAME   writes $HEAP_TYPES_DIR/NAME.txt (default
#          /tmp/korvia-heap-types) and prints its ten largest heaps;
#        tools/reading-heap-types.sh --compare A.txt B.txt   prints the heaps that changed most.
# For a run of the reading benchmark (the web process must run without its sandbox, whose private
# /tmp would keep the report):
#   WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 READING_CHECKPOINT=tools/reading-heap-types.sh \
#     READING_PAGES=300 READING_PASSES=3 RUNS=1 tools/bench/reading.sh
set -euo pipefail

# Bytes in use per heap: "Type = NAME" (or the heap's first line) and the Alloc figure of its total.
summarise() {
  awk '/^    Heap 0x/ {getline; sub(/^ +/, ""); name = $0; next}
       /^        Total Summary:/ && name != "" {
         match($0, /Alloc: [0-9]+/); print substr($0, RSTART + 7, RLENGTH - 7) "\t" name; name = ""}' "$1"
}

if [[ "${1:-}" == "--compare" ]]; then
  before="${2:?usage: $0 --compare A.txt B.txt}"
  after="${3:?usage: $0 --compare A.txt B.txt}"
  LC_ALL=C join -t $'\t' -a 1 -a 2 -e 0 -o 0,1.1,2.1 -1 2 -2 2 \
    <(summarise "$before" | LC_ALL=C sort -t $'\t' -k 2) <(summarise "$after" | LC_ALL=C sort -t $'\t' -k 2) |
    awk -F '\t' '{d = $3 - $2; if (d != 0) printf "%d\t%+12d bytes %12d now  %s\n", d < 0 ? -d : d, d, $3, $1}' |
    sort -t $'\t' -k 1,1 -g -r | cut -f 2- | head -n 25
  exit 0
fi

pid="${1:?usage: $0 PID NAME}"
name="${2:?usage: $0 PID NAME}"
command -v gdb >/dev/null || { echo "gdb is not installed" >&2; exit 1; }
dir="${HEAP_TYPES_DIR:-/tmp/korvia-heap-types}"
mkdir -p "$dir"
out="$(realpath "$dir")/$name.txt"
rm -f "$out"

# The report expects the allocator's lock to be held; every thread is stopped while gdb holds the
# process (on the main thread, idle in its event loop), so it is taken by hand for the report.
timeout 120 gdb -p "$pid" -batch -nx -ex 'set confirm off' \
  -ex 'handle SIGUSR1 SIGUSR2 SIGPWR nostop noprint pass' -ex 'thread 1' \
  -ex "call (int)open(\"$out\", 01101, 0644)" -ex 'set $fd = $' \
  -ex 'call (void*)malloc(64)' -ex 'set $stream = $' \
  -ex 'call (void)pas_fd_stream_construct($stream, $fd)' \
  -ex 'set var *(char*)&pas_heap_lock = 1' \
  -ex 'call (void)pas_status_reporter_dump_everything($stream)' \
  -ex 'set var *(char*)&pas_heap_lock = 0' \
  -ex 'call (int)close($fd)' -ex 'call (void)free($stream)' -ex detach >/dev/null 2>&1 ||
  { echo "gdb could not take the report" >&2; exit 1; }
[[ -s "$out" ]] || { echo "no report in $out (is the web process sandboxed?)" >&2; exit 1; }
echo "heap types $name: $out"
summarise "$out" | sort -g -r | head -n 10
