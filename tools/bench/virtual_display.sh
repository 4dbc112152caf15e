# Sourced by the whole-program benchmarks: the virtual X servers they run the game under, and what they share
# about its first frame. A script calls stop_virtual_displays from its exit trap.

# Both the game's title window and the bare window are 792 x 566, centred on the 1024 x 768 screen, with the lime
# label at 720, 544: first_frame_probe watches this rectangle of the screen.
first_frame_label=(836 645 65 13)

virtual_display_pids=()

# Starts a 1024 x 768 virtual X server, which names its display in the file $1, and exports DISPLAY for it.
# -noreset: by default the server resets whenever its last client leaves (as each probe of it does), and drops
# a client that connects during the reset, so the game could find no display it had just been shown.
start_virtual_display() {
  Xvfb -displayfd 9 -noreset -screen 0 1024x768x24 -nolisten tcp 9>"$1" 2>/dev/null &
  virtual_display_pids+=($!)
  for _ in $(seq 200); do [ -s "$1" ] && break; sleep 0.05; done
  [ -s "$1" ] || { echo "the virtual X server did not start" >&2; return 1; }
  DISPLAY=":$(head -n1 "$1")"
  export DISPLAY
}

stop_virtual_displays() {
  for pid in "${virtual_display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${virtual_display_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
