# Sourced by the whole-program benchmarks: the virtual X servers they run the game under, and what they share
# about its first frame. A script starts with start_bench_session, which sets the exit trap.

# Both the game's title window and the bare window are 792 x 566, centred on the 1024 x 768 screen, with the lime
# label at 720, 544: first_frame_probe watches this rectangle of the screen.
first_frame_label=(836 645 65 13)

virtual_display_pids=()
bench_pids=()  # what the script started beside the X servers, ended at its exit

# shellcheck source=tools/shell/virtual_x.sh
source "$(dirname "${BASH_SOURCE[0]}")/../shell/virtual_x.sh"

# Starts a 1024 x 768 virtual X server, which names its display in the file $1, and exports DISPLAY for it.
start_virtual_display() {
  start_virtual_x 1024x768 "$1" /dev/null || { echo "$virtual_x_problem" >&2; return 1; }
  virtual_display_pids+=("$virtual_x_pid")
}

# What every whole-program benchmark starts with: the scratch folder $work, holding a private runtime folder
# for the game, the game's sound sent to SDL's dummy driver, and the exit trap that ends bench_pids and the X
# servers and removes the folder.
start_bench_session() {
  work=$(mktemp -d)
  trap end_bench_session EXIT
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy
}

end_bench_session() {
  local pid
  for pid in "${bench_pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  # Reaped here, so that the shell does not report each as killed.
  for pid in "${bench_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  stop_virtual_displays
  rm -rf "$work"
}

stop_virtual_displays() {
  for pid in "${virtual_display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${virtual_display_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
