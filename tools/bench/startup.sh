#!/usr/bin/env bash
# Start-up benchmark: time from process start to the main window being shown with the UI drawn.
#
# The host prints "korvia-bench window-shown <µs since 1970> by=<ui|watchdog>" on stderr when
# KORVIA_BENCH is set and the window first becomes visible: by=ui when the UI layer asked with
# window_show after drawing its first frame, by=watchdog when the 3-second watchdog had to.
# The host's start-up marks ("korvia-bench mark <µs> <step>": main, command-line, web-context,
# web-view, load-started, set-up) are reported too, as medians after process
# start, so the figure comes with where its time went.
# Runs on a private Xvfb and D-Bus bus, so it works headless and never meets a running instance.
#
# Usage: tools/bench/startup.sh [runs]   (KORVIA_EXE overrides the executable)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${KORVIA_EXE:-$root/build/korvia-viewer}"
runs="${1:-${RUNS:-7}}"
[[ -x "$exe" ]] || { echo "startup.sh: $exe not found; build first" >&2; exit 1; }

source "$root/tools/bench/private-display.bash"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export GDK_BACKEND=x11 KORVIA_BENCH=1

times=()
by_watchdog=0
steps="$work/steps"
: >"$steps"
for run in $(seq "$runs"); do
  log="$work/run$run.log"
  start_us=$(date +%s%6N)
  "$exe" 2>"$log" >/dev/null &
  pid=$!
  line=""
  for _ in $(seq 300); do
    line="$(grep -m1 '^korvia-bench window-shown' "$log" || true)"
    [[ -n "$line" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ -z "$line" ]]; then
    echo "startup.sh: run $run: the window was never shown" >&2
    continue
  fi
  shown_us=$(awk '{print $3}' <<<"$line")
  awk -v s="$start_us" '$1 == "korvia-bench" && $2 == "mark" { print $4, int(($3 - s) / 1000) }' "$log" >>"$steps"
  [[ "$line" == *"by=watchdog"* ]] && by_watchdog=$((by_watchdog + 1))
  times+=($(((shown_us - start_us) / 1000)))
done

((${#times[@]})) || { echo "startup_ms median=NaN runs=0"; exit 1; }
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if ((n % 2)); then
  median=${sorted[n / 2]}
else
  median=$(((sorted[n / 2 - 1] + sorted[n / 2]) / 2))
fi
echo "startup_ms median=$median min=${sorted[0]} max=${sorted[n - 1]} runs=$n shown_by_watchdog=$by_watchdog"
# One line of step medians in launch order: "startup_steps_ms main=.. command-line=.. ...".
if [[ -s "$steps" ]]; then
  awk '{ ms[$1] = ms[$1] " " $2 } END { for (s in ms) print s ms[s] }' "$steps" |
    while read -r step values; do
      sorted_step=($(tr ' ' '\n' <<<"$values" | sort -n))
      echo "${sorted_step[${#sorted_step[@]} / 2]} $step"
    done | sort -n | awk '{ line = line " " $2 "=" $1 } END { print "startup_steps_ms" line }'
fi
