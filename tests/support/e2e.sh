# shellcheck shell=bash disable=SC2154
# Helpers of the end-to-end scripts, sourced once a script has set e2e_name (the prefix of its messages), out
# (its output folder), work (its scratch folder) and e2e_logs (the logs whose last lines a failure shows).
# Screenshots are of the whole virtual display; the game's screen starts at offset_x, offset_y in it (0, 0
# unless the game runs on a display nested inside), and the main window at mx, my on the game's screen.

helpers=()   # the processes the test started for the game to run on (the X server first)
game_pid=""  # the game, while it runs
offset_x=0
offset_y=0

step() { echo "$e2e_name: [$SECONDS s] $*"; }
fail() {
  echo "$e2e_name: FAILED: $*" >&2
  local log
  for log in "${e2e_logs[@]}"; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

now_ms() { local microseconds=${EPOCHREALTIME/[.,]/}; echo $((microseconds / 1000)); }
# Polls a command every 50 ms until it succeeds or $1 seconds have passed; the command may be slow itself.
wait_for() {
  local deadline=$(($(now_ms) + $1 * 1000)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# shellcheck source=tools/shell/virtual_x.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/shell/virtual_x.sh"

# A virtual X server with a screen of $1 (WIDTHxHEIGHT), the first of the helpers; DISPLAY is exported for it.
start_xvfb() {
  start_virtual_x "$1" "$work/display" "$work/xvfb.log" || fail "$virtual_x_problem"
  helpers+=("$virtual_x_pid")
}

# Whether process $1 has ended: gone, or a zombie its parent has not waited for.
process_ended() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}
# Ends the helpers one at a time, the last started first, each gone before the next is signalled: an X server
# still going away keeps its socket, and the next one given the same display number then answers through nothing
# but its lock; and a window manager whose X server goes away under it may crash (kwin_x11 then starts itself
# again, detached). One that does not end on the signal within 5 s is killed: a desktop caught in its start-up
# may never answer it (a nested mutter whose XWayland failed to start was seen still running after its test).
stop_helpers() {
  local i pid
  for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do
    pid=${helpers[i]}
    kill "$pid" 2>/dev/null || true
    if ! wait_for 5 process_ended "$pid"; then
      echo "$e2e_name: helper $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)) did not end on its signal; killing it" >&2
      kill -9 "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
  helpers=()
}

# Kills the game if it still runs, and ends the helpers: for the script's cleanup.
end_game_and_helpers() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  stop_helpers
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
# Waits up to $1 seconds for the game to end after $2 (what should end it); fails unless it ends with status 0.
expect_game_to_end() {
  wait_for "$1" game_ended || fail "the program did not end after $2"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the program exited with status $status"
}

shot() { import -window root "$out/$1.png"; }
# Mean brightness (0..1) of a rectangle (X Y WIDTH HEIGHT on the game's screen) of screenshot $1.
brightness() { convert "$out/$1.png" -crop "$4x$5+$((offset_x + $2))+$((offset_y + $3))" +repage -format '%[fx:mean]' info:; }
# Share (0..1) of a rectangle of screenshot $1 in a light neutral grey, the face of a dialog: no tile of the well
# and nothing else of the game's windows has that colour in more than a few pixels.
light_grey_share() {
  convert "$out/$1.png" -crop "$4x$5+$((offset_x + $2))+$((offset_y + $3))" +repage \
    -fx 'lo = min(r, min(g, b)); lo > 0.8 && max(r, max(g, b)) - lo < 0.03' -format '%[fx:mean]' info:
}
# Number of bright green pixels (text in lime, smoothed) in a rectangle of screenshot $1.
lime_pixels() {
  convert "$out/$1.png" -crop "$4x$5+$((offset_x + $2))+$((offset_y + $3))" +repage txt:- | grep -c '#00[89A-F][0-9A-F]00' || true
}

# The well's cells in screenshot $1, one line "column row green" each, green being the cell's mean green level
# (0..255): the board behind the well is red to black, while every tile, grey ones included, carries green.
# Rows 5 to 24 are visible; row 24 is the floor of grey tiles.
cells() {
  convert "$out/$1.png" -crop "200x400+$((offset_x + mx + 290))+$((offset_y + my + 86))" +repage -scale '10x20!' -depth 8 txt:- |
    awk -F'[,:() ]+' '/^[0-9]/ {print $1 + 1, $2 + 5, $4}' >"$out/cells-$1.txt"
}
occupied() { awk -v c="$2" -v r="$3" '$1 == c && $2 == r {found = $3 > 20} END {exit !found}' "$out/cells-$1.txt"; }
column_has_tile() { awk -v c="$2" '$1 == c && $2 >= 5 && $2 <= 23 && $3 > 20 {n++} END {exit !n}' "$out/cells-$1.txt"; }
row_empty() { awk -v r="$2" '$2 == r && $3 > 20 {n++} END {exit n}' "$out/cells-$1.txt"; }

# The game's two windows and its message boxes all carry the game's name; they are told apart by their ids, which
# each script keeps in title_id and main_id once it has found them.
main_title='^Torvane Mardle Vextil$'
title_id=""
main_id=""
# A window of the game's name other than its two windows: its message box.
box_up() { [ -n "$(new_window_named "$main_title")" ]; }
# Drops pieces with the Up key until the game-over box is up, at most $1 of them, then waits up to $2 seconds for
# the box; runs $3, if given, after the fifth drop.
drop_pieces_until_game_over() {
  local drop
  for drop in $(seq 1 "$1"); do
    box_up && break
    xdotool key Up
    sleep 0.08
    if [ "$drop" -eq 5 ] && [ -n "${3:-}" ]; then $3; fi
  done
  wait_for "$2" box_up || fail "no game-over message"
}
