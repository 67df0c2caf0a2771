# Sourced by benchmarks that launch the program: a private Xvfb and D-Bus session bus, so they run
# headless and never meet a running instance. Sets `work` (a temporary folder removed on exit) and
# `pids` (processes killed on exit), and exports DISPLAY and DBUS_SESSION_BUS_ADDRESS.
#
# With PRIVATE_DISPLAY_SCREEN_FILE=1 set before sourcing, the X server also keeps its screen in a
# memory-mapped file (Xvfb -fbdir, in XWD form) whose path is exported as KORVIA_SCREEN_FILE: a
# probe reads the pixels the server has straight from memory, without a round trip through X.
work="$(mktemp -d)"
pids=()
screen_dir=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  [[ -z "$screen_dir" ]] || rm -rf "$screen_dir"
}
trap cleanup EXIT

screen_args=()
if [[ "${PRIVATE_DISPLAY_SCREEN_FILE:-}" == 1 ]]; then
  # In memory when the machine has a tmpfs: the server writes the file with every frame.
  screen_dir="$(mktemp -d "$([[ -d /dev/shm ]] && echo /dev/shm || echo "$work")/korvia-screen.XXXXXX")"
  screen_args=(-fbdir "$screen_dir")
  export KORVIA_SCREEN_FILE="$screen_dir/Xvfb_screen0"
fi
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp "${screen_args[@]}" 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/bus" ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"
