# shellcheck shell=bash disable=SC2034,SC2154,SC2317
# The desktops tests/e2e/desktop_session.sh runs the game on, a function each: start_session_NAME starts the
# virtual X server and the desktop on it, waits until the desktop manages windows, and says how the script
# reaches the game's windows there. Sourced after e2e.sh. Each function sets:
#   desktop         the window manager's family (openbox, weston, mutter, kwin), for checks that only one has
#   game_display    the X display the game's windows are on (the virtual X server's, or an XWayland's inside it)
#   game_env        what the game's environment adds to the script's (the display, where it is not the server's);
#                   what the desktop's clients all need (a Wayland socket, an X authority file) is exported
#   offset_x, offset_y  where the game's screen starts on the virtual X server, whose screenshots are read
#   confirm_pointer yes when a pointer move on the virtual X server may not reach the game's display
#   drag_modifier   the key the window manager moves a window with when it is held over the window and dragged
#                   (xdotool's name; tried by hand on each desktop with a plain X window)
#   lists_windows   yes when the desktop's window manager keeps the X client list and active window a taskbar
#                   reads (_NET_CLIENT_LIST, _NET_ACTIVE_WINDOW) and minimises and raises windows for it
# and adds its logs to e2e_logs. Adding a desktop is one function here and its name in tests/e2e/CMakeLists.txt.

desktop=""
game_display=""
game_env=()
confirm_pointer=no
lists_windows=no
drag_modifier=alt

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
  done
}

# A private folder the desktop keeps its sockets and state in, and a private home for its settings, so that
# nothing it writes meets another desktop running on the same machine. The desktop is started through
# "${private_home[@]}", an env command rather than a function, so that the process id the script keeps for it
# is the desktop's own; what it starts carries VEXTIL_E2E_DESKTOP, by which end_desktop_leftovers finds it.
private_session_folders() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  mkdir -p "$work/home/config" "$work/home/cache" "$work/home/data"
  private_home=(env VEXTIL_E2E_DESKTOP="$work" XDG_CONFIG_HOME="$work/home/config"
    XDG_CACHE_HOME="$work/home/cache" XDG_DATA_HOME="$work/home/data")
}

# Kills what the desktop started that outlived the helpers: kwin_x11 starts itself again, detached, after a crash
# (seen: "kwin_x11 --crashes 1" with parent 1 after a SIGSEGV), and would take over whatever X server gets its
# display number next, another test's included. For the script's cleanup, after the helpers are stopped.
end_desktop_leftovers() {
  local p command
  { grep -laF "VEXTIL_E2E_DESKTOP=$work" /proc/[0-9]*/environ 2>/dev/null || true; } | cut -d/ -f3 | while read -r p; do
    # The grep itself carries no mark; a process gone meanwhile has no command line left.
    command=$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null) || continue
    [ -n "$command" ] || continue
    echo "$e2e_name: $p ($command) outlived the desktop; killing it" >&2
    kill -9 "$p" 2>/dev/null || true
  done
}

# A session message bus of the test's own, which GNOME's and KDE's window managers need; the address is
# exported for the desktop started next.
start_session_bus() {
  need_tools dbus-daemon
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" --print-address=3 \
    3>"$work/bus.address" 2>"$work/dbus.log" &
  helpers+=($!)
  e2e_logs+=("$work/dbus.log")
  bus_named() { [ -s "$work/bus.address" ]; }
  wait_for 10 bus_named || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# Whether a window manager has taken over display $1, by the check window it names on the root window.
wm_on() { DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# Where the top-level window named $1 (an awk pattern) is on the virtual X server: "X Y".
outer_window_place() {
  local id
  id=$(xwininfo -root -tree | awk "/$1/ {print \$1; exit}")
  [ -n "$id" ] || return 1
  xwininfo -id "$id" | awk -F: '/Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2} END{print x + 0, y + 0}'
}

# Waits for the compositor's log $1 to name its XWayland display after the words $2, and sets game_display to it;
# fails naming the compositor $3 when none comes.
xwayland_display_from_log() {
  local log=$1 words=$2
  named() { grep -q "$words :[0-9]" "$log"; }
  wait_for 30 named || fail "$3 did not name its XWayland display"
  game_display=$(grep -o "$words :[0-9]*" "$log" | head -n1 | awk '{print $NF}')
}

# openbox, a window manager on the virtual X server.
start_session_openbox() {
  need_tools openbox wmctrl
  start_xvfb 1024x768
  desktop=openbox
  drag_modifier=alt
  game_display=$DISPLAY
  lists_windows=yes
  # openbox's own configuration with a margin at the top, as a panel keeps: the desktop's free area is smaller
  # than the screen.
  sed '/<margins>/,/<\/margins>/ s|<top>0</top>|<top>60</top>|' /etc/xdg/openbox/rc.xml >"$work/openbox-rc.xml"
  grep -q '<top>60</top>' "$work/openbox-rc.xml" || fail "could not give openbox a margin at the top"
  openbox --sm-disable --config-file "$work/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
  helpers+=($!)
  e2e_logs+=("$work/openbox.log")
  wait_for 20 wm_on "$DISPLAY" || fail "openbox did not take over the display"
  step "openbox manages $DISPLAY"
}

# weston, a Wayland compositor in a window of the virtual X server, with XWayland; the game chooses XWayland
# by itself. The server's screen leaves room beside weston's window for the pointer to leave it and come back.
start_session_weston() {
  need_tools weston
  start_xvfb 1280x800
  desktop=weston
  drag_modifier=super
  private_session_folders
  weston --backend=x11-backend.so --xwayland --use-pixman --width=1024 --height=768 --socket=wayland-vextil \
    --log="$work/weston.log" --logger-scopes=log,xwm-wm-x11 &
  helpers+=($!)
  e2e_logs+=("$work/weston.log")
  export WAYLAND_DISPLAY=wayland-vextil
  xwayland_display_from_log "$work/weston.log" 'xserver listening on display' weston
  game_env=(DISPLAY="$game_display")
  wait_for 30 outer_window_place '"Weston Compositor' || fail "weston's output window did not appear"
  read -r offset_x offset_y < <(outer_window_place '"Weston Compositor')
  # The first client of the XWayland display starts its server.
  wait_for 60 env DISPLAY="$game_display" xwininfo -root || fail "XWayland on $game_display does not answer"
  # weston's window on the outer display does not always pass a pointer move on to its seat.
  confirm_pointer=yes
  step "weston at $offset_x,$offset_y of $DISPLAY, XWayland $game_display, Wayland $WAYLAND_DISPLAY"
}

# GNOME's compositor on Wayland, nested: mutter shows its 1024 x 768 output in a window of the virtual X server
# and runs XWayland, whose display its log names and whose clients need the X authority file it writes in the
# runtime folder. The game chooses XWayland by itself.
start_session_mutter_wayland() {
  need_tools mutter dbus-daemon Xwayland
  start_xvfb 1280x800
  desktop=mutter
  drag_modifier=super
  private_session_folders
  start_session_bus
  "${private_home[@]}" MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 \
    mutter --nested --wayland --wayland-display=wayland-vextil >"$work/mutter.log" 2>&1 &
  helpers+=($!)
  e2e_logs+=("$work/mutter.log")
  export WAYLAND_DISPLAY=wayland-vextil
  xwayland_display_from_log "$work/mutter.log" 'Using public X11 display' mutter
  auth_written() { compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" >/dev/null; }
  wait_for 30 auth_written || fail "mutter wrote no X authority file for XWayland in $XDG_RUNTIME_DIR"
  # Only the virtual X server's own clients go without it, and that server asks for none.
  XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n1)
  export XAUTHORITY
  game_env=(DISPLAY="$game_display")
  wait_for 30 outer_window_place '"mutter"' || fail "mutter's output window did not appear"
  read -r offset_x offset_y < <(outer_window_place '"mutter"')
  wait_for 60 wm_on "$game_display" || fail "mutter does not manage the windows of XWayland on $game_display"
  lists_windows=yes
  step "mutter at $offset_x,$offset_y of $DISPLAY, XWayland $game_display, Wayland $WAYLAND_DISPLAY"
}

# GNOME's window manager on X11: mutter on the virtual X server, in place of any other.
start_session_mutter_x11() {
  need_tools mutter dbus-daemon
  start_xvfb 1024x768
  desktop=mutter
  drag_modifier=super
  game_display=$DISPLAY
  lists_windows=yes
  private_session_folders
  start_session_bus
  "${private_home[@]}" mutter --x11 --replace >"$work/mutter.log" 2>&1 &
  helpers+=($!)
  e2e_logs+=("$work/mutter.log")
  wait_for 30 wm_on "$DISPLAY" || fail "mutter did not take over the display"
  step "mutter manages $DISPLAY"
}

# KDE's window manager on X11: kwin_x11 on the virtual X server, in place of any other.
start_session_kwin_x11() {
  need_tools kwin_x11 dbus-daemon
  start_xvfb 1024x768
  desktop=kwin
  # kwin's default here is Meta, not Alt: an Alt-drag moves no window at all.
  drag_modifier=super
  game_display=$DISPLAY
  lists_windows=yes
  private_session_folders
  start_session_bus
  "${private_home[@]}" kwin_x11 --replace >"$work/kwin.log" 2>&1 &
  helpers+=($!)
  e2e_logs+=("$work/kwin.log")
  wait_for 30 wm_on "$DISPLAY" || fail "kwin_x11 did not take over the display"
  step "kwin_x11 manages $DISPLAY"
}

# KDE's compositor on Wayland, nested: kwin_wayland shows its 1024 x 768 output in a window of the virtual X
# server and runs XWayland, which it names to nobody but its children: the display is read off the XWayland it
# started. The game chooses XWayland by itself.
start_session_kwin_wayland() {
  need_tools kwin_wayland dbus-daemon Xwayland
  start_xvfb 1280x800
  desktop=kwin
  drag_modifier=super
  private_session_folders
  start_session_bus
  # Debian gives kwin_wayland the capability to raise its own limits and priority, and a container whose
  # bounding set lacks that capability refuses to run it at all. A copy without the capability is the same
  # compositor; it keeps the name, since KWin's own Qt platform loads only into a program of that name.
  local kwin
  kwin=$(command -v kwin_wayland)
  if ! "$kwin" --version >/dev/null 2>&1; then
    mkdir -p "$work/bin"
    cp "$kwin" "$work/bin/kwin_wayland"
    kwin=$work/bin/kwin_wayland
    "$kwin" --version >/dev/null 2>&1 || fail "kwin_wayland does not run, not even as a copy without its capability"
    step "kwin_wayland refused to run with its file capability; running a copy without it"
  fi
  "${private_home[@]}" "$kwin" --x11-display "$DISPLAY" --socket wayland-vextil --xwayland --width 1024 --height 768 \
    >"$work/kwin.log" 2>&1 &
  local kwin_pid=$!
  helpers+=("$kwin_pid")
  e2e_logs+=("$work/kwin.log")
  export WAYLAND_DISPLAY=wayland-vextil
  xwayland_display() { ps -o args= --ppid "$kwin_pid" | awk '$1 ~ /Xwayland$/ {print $2; exit}' | grep '^:[0-9]*$'; }
  wait_for 30 xwayland_display || fail "kwin_wayland started no XWayland"
  game_display=$(xwayland_display)
  game_env=(DISPLAY="$game_display")
  wait_for 30 outer_window_place '"KDE Wayland Compositor' || fail "kwin_wayland's output window did not appear"
  read -r offset_x offset_y < <(outer_window_place '"KDE Wayland Compositor')
  wait_for 60 wm_on "$game_display" || fail "kwin_wayland does not manage the windows of XWayland on $game_display"
  lists_windows=yes
  step "kwin_wayland at $offset_x,$offset_y of $DISPLAY, XWayland $game_display, Wayland $WAYLAND_DISPLAY"
}
