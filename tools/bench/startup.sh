#!/usr/bin/env bash
# Start-up benchmark: time from process start to the main window being shown with the UI drawn.
#
# The host prints "korvia-bench window-shown <µs since 1970> by=<ui|watchdog>" on stderr when
# KORVIA_BENCH is set and the window first becomes visible: by=ui when the UI layer asked with
# window_show after drawing its first frame, by=watchdog when the 3-second watchdog had to. The
# UI's own request is marked "ui-drawn" either way, and the figure is the later of the two, so a
# run whose window the watchdog showed still counts once the UI is drawn in it.
# The host's start-up marks ("korvia-bench mark <µs> <step>": main, gtk-started (the single-instance
# name registered and GTK initialised), command-line, web-context, web-view, load-started, set-up,
# ui-drawn)
# are reported too, as medians after process start, so the figure comes with where its time went.
# Beside them, the processor time each process of the program had used when the UI was drawn
# (the host, WebKit's web and network processes, the rest: the sandbox launcher and the bus proxy),
# as medians: unlike the wall-clock steps it hardly moves with the machine's load, so a change
# measured on a busy machine still shows what work it saved.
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

clock_ticks=$(getconf CLK_TCK)
# "<kind> <ms>" for the process `$1` and every descendant: processor time (user + system) so far.
process_tree_cpu() {
  local pid=$1 name ticks child
  name="$(cat "/proc/$pid/comm" 2>/dev/null)" || return 0
  ticks=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || return 0
  case "$name" in
    WebKitWebProces*) name=web_process ;;
    WebKitNetworkPr*) name=network_process ;;
    "$(basename "$exe" | cut -c1-15)") name=host ;;
    *) name=other ;;
  esac
  echo "$name $((ticks * 1000 / clock_ticks))"
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do process_tree_cpu "$child"; done
}

times=()
by_watchdog=0
cpu="$work/cpu"
: >"$cpu"
steps="$work/steps"
: >"$steps"
for run in $(seq "$runs"); do
  log="$work/run$run.log"
  start_us=$(date +%s%6N)
  "$exe" 2>"$log" >/dev/null &
  pid=$!
  drawn=""
  for _ in $(seq 1500); do
    drawn="$(grep -m1 '^korvia-bench mark [0-9]* ui-drawn$' "$log" || true)"
    [[ -n "$drawn" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  [[ -n "$drawn" ]] && process_tree_cpu "$pid" | awk '{ ms[$1] += $2 } END { for (k in ms) print k, ms[k] }' >>"$cpu"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  line="$(grep -m1 '^korvia-bench window-shown' "$log" || true)"
  if [[ -z "$drawn" || -z "$line" ]]; then
    echo "startup.sh: run $run: the UI was never drawn in a shown window" >&2
    continue
  fi
  # The window counts as shown with the UI drawn once both have happened: on a busy machine the
  # watchdog can show it before the UI has drawn anything.
  shown_us=$(awk '{print $3}' <<<"$line")
  drawn_us=$(awk '{print $3}' <<<"$drawn")
  ((drawn_us > shown_us)) && shown_us=$drawn_us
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
  # Steps with equal medians keep the order the host logs them in.
  awk '!($1 in ms) { order[$1] = ++n } { ms[$1] = ms[$1] " " $2 } END { for (s in ms) print order[s], s ms[s] }' "$steps" |
    while read -r order step values; do
      sorted_step=($(tr ' ' '\n' <<<"$values" | sort -n))
      echo "${sorted_step[${#sorted_step[@]} / 2]} $order $step"
    done | sort -n -k1,1 -k2,2 | awk '{ line = line " " $3 "=" $1 } END { print "startup_steps_ms" line }'
fi
# One line of processor-time medians: "startup_cpu_ms host=.. web_process=.. network_process=.. other=..".
if [[ -s "$cpu" ]]; then
  for kind in host web_process network_process other; do
    values=($(awk -v k="$kind" '$1 == k { print $2 }' "$cpu" | sort -n))
    ((${#values[@]})) && echo "$kind=${values[${#values[@]} / 2]}"
  done | paste -sd' ' | sed 's/^/startup_cpu_ms /'
fi
