# shellcheck shell=bash
# Sourced by the end-to-end tests and the benchmarks: a desktop's sound server run headless for the game, PipeWire
# (pipewire, wireplumber and pipewire-pulse) or PulseAudio, each with one null sink at the server's own rate (48 kHz
# and 44.1 kHz, as on a desktop), inside a private folder: its own runtime folder (mode 0700), home, configuration
# and D-Bus session, so that neither the game nor the server ever meets another session's sound server or bus.
# Works as root and as any other user.
#
#   sound_server_setup KIND FOLDER   KIND pipewire, pulseaudio or none; makes FOLDER and exports, for this shell and
#                                    what it starts, the variables that lead every client to this server alone
#   sound_server_start               starts the server; returns once it answers with the null sink as default
#   sound_server_answers             whether it answers now (within 2 s)
#   sound_server_stop                ends every process of the server it started, by PID, and waits for them
#   sound_server_restart SECONDS     stop, SECONDS with no server, start
#   sound_server_freeze, _thaw       SIGSTOP and SIGCONT to every process of the server
#   sound_record_start FILE          records the null sink's monitor, 44.1 kHz stereo float32, to FILE; returns
#                                    once the recording stream is connected
#   sound_record_stop                ends the recording
#   sound_server_end                 ends all of the above, for an exit trap
#   without_sound_server COMMAND...  runs COMMAND where no sound server is reachable (an empty runtime folder)
# Every function returns 1 on failure with the reason in sound_server_problem; the servers' messages go to
# FOLDER/server.log.

sound_server_kind=""
sound_server_dir=""
sound_server_pids=()  # the server's processes, as started
sound_server_bus_pid=""
sound_record_pid=""
sound_server_problem=""
sound_sink=vextil_sink
# The server's processes, in the order they start: the later ones are clients of the first.
sound_server_programs=()

sound_server_setup() {
  sound_server_kind=$1
  sound_server_dir=$2
  case "$sound_server_kind" in
    pipewire) sound_server_programs=(pipewire wireplumber pipewire-pulse) ;;
    pulseaudio) sound_server_programs=(pulseaudio) ;;
    none) sound_server_programs=() ;;
    *) sound_server_problem="no such sound server: $sound_server_kind"; return 1 ;;
  esac
  local program
  local tools=()
  [ "$sound_server_kind" = none ] || tools=(pactl parec dbus-daemon)
  for program in "${sound_server_programs[@]}" "${tools[@]}"; do
    command -v "$program" >/dev/null || { sound_server_problem="$program is missing (run scripts/setup.sh)"; return 1; }
  done
  mkdir -p "$sound_server_dir"/{home,config,state,empty-runtime}
  mkdir -p "$sound_server_dir/runtime"
  chmod 700 "$sound_server_dir/runtime" "$sound_server_dir/empty-runtime"
  export XDG_RUNTIME_DIR="$sound_server_dir/runtime"
  export HOME="$sound_server_dir/home"
  export XDG_CONFIG_HOME="$sound_server_dir/config"
  export XDG_STATE_HOME="$sound_server_dir/state"
  # libpulse would otherwise look for a system-wide server and, for a user, start one of its own.
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  export PULSE_CLIENTCONFIG="$sound_server_dir/client.conf"
  printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
  export PIPEWIRE_RUNTIME_DIR="$XDG_RUNTIME_DIR"
  unset PIPEWIRE_REMOTE PULSE_SINK PULSE_SOURCE
  # The servers ask the system bus for realtime scheduling, and WirePlumber the session bus for device
  # reservation: neither may reach the machine's buses.
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$sound_server_dir/no-system-bus"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  [ "$sound_server_kind" != none ] || return 0
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
    >>"$sound_server_dir/server.log" 2>&1 &
  sound_server_bus_pid=$!
  local i
  for i in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/bus" ] || { sound_server_problem="the private D-Bus session did not start"; return 1; }

  if [ "$sound_server_kind" = pipewire ]; then
    mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
    cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/vextil-null-sink.conf" <<EOF
context.objects = [
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = $sound_sink node.description = "Null sink"
             media.class = Audio/Sink audio.position = [ FL FR ] monitor.channel-volumes = true } }
]
EOF
  else
    # Root's server is the system-wide one unless told otherwise, and is then refused clients' module loading;
    # a user's server started this way is the same.
    cat >"$sound_server_dir/server.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native
load-module module-null-sink sink_name=$sound_sink channels=2
set-default-sink $sound_sink
EOF
  fi
}

# The process ids of the server's programs, one a line, for the benchmarks.
sound_server_pid_list() { printf '%s\n' "${sound_server_pids[@]}"; }

sound_server_answers() {
  timeout 2 pactl info 2>/dev/null | grep -qx "Default Sink: $sound_sink" || return 1
  # PipeWire's own protocol, which SDL's pipewire driver speaks, answers too.
  [ "$sound_server_kind" != pipewire ] || timeout 2 pw-cli info 0 >/dev/null 2>&1
}

sound_server_start() {
  local program
  sound_server_pids=()
  for program in "${sound_server_programs[@]}"; do
    case "$program" in
      pulseaudio)
        # --system=no and the runtime folder given: as root PulseAudio warns and otherwise serves as for a user.
        env -u DISPLAY pulseaudio --daemonize=no --system=no -n -F "$sound_server_dir/server.pa" \
          --exit-idle-time=-1 --disallow-exit --use-pid-file=no --log-target=stderr \
          >>"$sound_server_dir/server.log" 2>&1 &
        ;;
      *) env -u DISPLAY "$program" >>"$sound_server_dir/server.log" 2>&1 & ;;
    esac
    sound_server_pids+=($!)
    # WirePlumber and pipewire-pulse connect to pipewire's socket when they start.
    if [ "$program" = pipewire ]; then
      for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
    fi
  done
  local deadline=$((SECONDS + 20))
  until sound_server_answers; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      sound_server_problem="the $sound_server_kind server did not answer within 20 s (see $sound_server_dir/server.log)"
      return 1
    fi
    for program in "${sound_server_pids[@]}"; do
      kill -0 "$program" 2>/dev/null || {
        sound_server_problem="the $sound_server_kind server ended as it started: $(tail -n 3 "$sound_server_dir/server.log" | tr '\n' ' ')"
        return 1
      }
    done
    sleep 0.05
  done
}

sound_server_stop() {
  local pid
  for pid in "${sound_server_pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  for pid in "${sound_server_pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  sound_server_pids=()
  # A server killed leaves its sockets; the next one takes them over, clients meanwhile find nothing.
  rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0.lock" "$XDG_RUNTIME_DIR/pulse/native"
}

sound_server_restart() {
  sound_server_stop
  sleep "$1"
  sound_server_start
}

sound_server_freeze() { local pid; for pid in "${sound_server_pids[@]}"; do kill -STOP "$pid"; done; }
sound_server_thaw() { local pid; for pid in "${sound_server_pids[@]}"; do kill -CONT "$pid"; done; }

sound_record_start() {
  sound_record_stop
  parec --device="$sound_sink.monitor" --format=float32le --rate=44100 --channels=2 --raw --latency-msec=20 \
    --client-name=vextil-recorder "$1" 2>>"$sound_server_dir/recorder.log" &
  sound_record_pid=$!
  local deadline=$((SECONDS + 10))
  until timeout 2 pactl list source-outputs 2>/dev/null | grep -q 'application.name = "vextil-recorder"'; do
    if ! kill -0 "$sound_record_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      sound_server_problem="the recording of $sound_sink.monitor did not start: $(tail -n 2 "$sound_server_dir/recorder.log")"
      return 1
    fi
    sleep 0.05
  done
}

sound_record_stop() {
  [ -n "$sound_record_pid" ] || return 0
  kill "$sound_record_pid" 2>/dev/null || true
  wait "$sound_record_pid" 2>/dev/null || true
  sound_record_pid=""
}

sound_server_end() {
  sound_record_stop
  [ -n "$sound_server_dir" ] && sound_server_stop
  if [ -n "$sound_server_bus_pid" ]; then
    kill "$sound_server_bus_pid" 2>/dev/null || true
    wait "$sound_server_bus_pid" 2>/dev/null || true
    sound_server_bus_pid=""
  fi
}

without_sound_server() {
  XDG_RUNTIME_DIR="$sound_server_dir/empty-runtime" PIPEWIRE_RUNTIME_DIR="$sound_server_dir/empty-runtime" \
    PULSE_SERVER="unix:$sound_server_dir/empty-runtime/pulse/native" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$sound_server_dir/empty-runtime/bus" "$@"
}
