# shellcheck shell=bash
# Sourced by the end-to-end tests, the benchmarks and the soak run: the virtual X server they run the game under.

# Starts a virtual X server with a screen of $1 (WIDTHxHEIGHT) on a display it picks itself, which it names in the
# file $2, with its messages in the file $3; exports DISPLAY once the server answers and leaves its process id in
# virtual_x_pid. On failure returns 1 with the reason in virtual_x_problem.
# -noreset: by default the server resets whenever its last client leaves (as each probe of it does), and drops a
# client that connects during the reset, so the game could find no display it had just been shown.
start_virtual_x() {
  local i
  virtual_x_problem=""
  Xvfb -displayfd 9 -noreset -screen 0 "${1}x24" -nolisten tcp 9>"$2" 2>"$3" &
  virtual_x_pid=$!
  for i in $(seq 200); do [ -s "$2" ] && break; sleep 0.05; done
  if [ ! -s "$2" ]; then
    virtual_x_problem="the virtual X server did not start"
    return 1
  fi
  DISPLAY=":$(head -n1 "$2")"
  export DISPLAY
  # The server names its display before it is sure to answer; nothing is started on it before it does.
  for i in $(seq 200); do xwininfo -root >/dev/null 2>&1 && return 0; sleep 0.05; done
  virtual_x_problem="the virtual X server on $DISPLAY does not answer"
  return 1
}
