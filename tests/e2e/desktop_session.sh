#!/usr/bin/env bash
# The real program on a desktop session inside a virtual X server, checked by the window properties the desktop
# reads and by screenshots of what it shows. The game is one taskbar window, the main window comes up exactly over
# the title window, restoring the game from its entry gives the keys to the main window, the game-over box opens
# over the main window, and the close picture ends the game. The desktops, each started by its function in
# tests/support/desktop_sessions.sh: "openbox", a window manager; "weston", a Wayland compositor with XWayland;
# "mutter_wayland", GNOME's compositor on Wayland with XWayland; "mutter_x11", GNOME's window manager on X11;
# "kwin_x11", KDE's window manager on X11; "kwin_wayland", KDE's compositor on Wayland with XWayland. The game
# opens on XWayland by itself where there is one.
# Usage: desktop_session.sh openbox|weston|mutter_wayland|mutter_x11|kwin_x11|kwin_wayland PROGRAM OUTPUT_FOLDER
set -euo pipefail

mode=$1
program=$(readlink -f "$2")
out=$(mkdir -p "$3" && readlink -f "$3")/$mode
mkdir -p "$out"
support=$(dirname "$(readlink -f "$0")")/../support
work=$(mktemp -d)
e2e_name="e2e $mode"
e2e_logs=("$work/xvfb.log" "$out/program.log")
# shellcheck source=tests/support/e2e.sh
source "$support/e2e.sh"
# shellcheck source=tests/support/desktop_sessions.sh
source "$support/desktop_sessions.sh"
trap 'end_game_and_helpers; rm -rf "$work"' EXIT
declare -F "start_session_$mode" >/dev/null || { echo "e2e: unknown session $mode" >&2; exit 2; }
need_tools Xvfb xdotool xwininfo xprop import convert awk
[ -x "$program" ] || fail "no program at $program"

# The game's windows live on game_display; input and screenshots go through the virtual X server, where the
# game's screen starts at offset_x, offset_y.
"start_session_$mode"

on_game() { DISPLAY=$game_display "$@"; }
window_named() { on_game xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
new_window_named() {
  on_game xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx -e "${title_id:-none}" -e "${main_id:-none}" |
    head -n1
}
geometry() { # prints "X Y W H" of a window's inside on the game's screen
  local x y w h
  # xwininfo's absolute place, not xdotool's: xdotool adds a framed window's place in its frame twice, so that
  # a box under mutter's title bar read lower than it shows by the bar's height, and every window under weston
  # (whose frames keep a 32-pixel margin for their shadow) 32 pixels right of and below where it shows.
  read -r x y w h < <(on_game xwininfo -id "$1" |
    awk -F: '/Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2} /Width/{w=$2} /Height/{h=$2}
             END{print x + 0, y + 0, w + 0, h + 0}')
  echo "$x $y $w $h"
}
# Input at a point of the game's screen.
point_at() {
  xdotool mousemove $((offset_x + $1)) $((offset_y + $2))
  [ "$confirm_pointer" = yes ] || return 0
  # A nested desktop's window on the outer display does not always pass a move on to its seat (the pointer can
  # end at the edge of its screen), so the move is made again until the game's display has the pointer where it
  # was sent. What is tested is where the game's windows are and how they answer.
  local x y
  for _ in $(seq 50); do
    read -r x y < <(on_game xdotool getmouselocation --shell | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
    [ "$x" -eq "$1" ] && [ "$y" -eq "$2" ] && return 0
    sleep 0.1
    # Out of the desktop's window and back in, which it always notices.
    xdotool mousemove 1270 790 sleep 0.05 mousemove $((offset_x + $1)) $((offset_y + $2))
  done
  fail "the pointer did not reach $1,$2 on the game's screen (XWayland has it at $x,$y)"
}
click_at() { point_at "$1" "$2"; xdotool click 1; }
step "starting the game"
game_env+=(SDL_AUDIODRIVER=dummy)
(cd "$(dirname "$program")" && exec env -u QT_QPA_PLATFORM "${game_env[@]}" "$program") >"$out/program.log" 2>&1 &
game_pid=$!

# On a Wayland desktop this finds the window only if the game chose XWayland by itself.
wait_for 30 window_named "$main_title" || fail "the title window never appeared on $game_display"
title_id=$(window_named "$main_title")
read -r tx ty tw th < <(geometry "$title_id")
[ "$tw" -eq 792 ] && [ "$th" -eq 566 ] || fail "title window is ${tw}x${th}, not 792x566"
step "title window at $tx,$ty"
label_shows() { shot title; [ "$(lime_pixels title $((tx + 720)) $((ty + 544)) 65 13)" -gt 5 ]; }
wait_for 20 label_shows || fail "the title window's \"Alpha Version\" is not on screen where the window is"

step "a key brings the main window over the title window"
point_at $((tx + 400)) $((ty + 300))
xdotool key space
wait_for 20 new_window_named "$main_title" || fail "the main window did not come up after a key"
main_id=$(new_window_named "$main_title")
read -r mx my mw mh < <(geometry "$main_id")
[ "$mx $my $mw $mh" = "$tx $ty $tw $th" ] || fail "main window at $mx,$my ${mw}x${mh}, title window at $tx,$ty ${tw}x${th}"
# On screen: the close picture where the main window is, and nothing left of the title window's label.
covered() {
  shot main-window
  [ "$(lime_pixels main-window $((tx + 720)) $((ty + 544)) 65 13)" -eq 0 ] &&
    awk -v b="$(brightness main-window $((mx + 760)) $((my + 8)) 20 20)" 'BEGIN{exit !(b > 0.1)}'
}
wait_for 20 covered || fail "the main window does not cover the title window on screen"

if [ "$lists_windows" = yes ]; then
  step "the desktop lists the game once"
  client_list() { on_game xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'; }
  taskbar_windows() { # the program's managed windows that a taskbar lists: not skip-taskbar, not transient
    for w in $(client_list); do
      on_game xprop -id "$w" _NET_WM_PID | grep -q "= $game_pid\$" || continue
      on_game xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR && continue
      on_game xprop -id "$w" WM_TRANSIENT_FOR | grep -q 'window id' && continue
      printf '%d\n' "$w"
    done
  }
  managed() { client_list | grep -c . | grep -qv '^0$'; }
  wait_for 10 managed || fail "the window manager lists no windows"
  listed=$(taskbar_windows)
  [ "$listed" = "$title_id" ] || fail "taskbar windows: '$(echo $listed)', expected the title window $title_id alone"
  on_game xprop -id "$main_id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "the main window is not kept off the taskbar: $(on_game xprop -id "$main_id" _NET_WM_STATE)"

  step "minimise picture, then restore from the taskbar entry"
  click_at $((mx + 746)) $((my + 18))
  iconic() { on_game xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
  both_iconic() { iconic "$title_id" && iconic "$main_id"; }
  wait_for 20 both_iconic || fail "the minimise picture did not minimise both windows"
  point_at 5 5
  # What a taskbar does when its entry is clicked.
  on_game wmctrl -i -a "$title_id"
  viewable() { on_game xwininfo -id "$1" | grep -q 'IsViewable'; }
  both_back() { viewable "$title_id" && viewable "$main_id"; }
  wait_for 20 both_back || fail "restoring the taskbar entry did not bring back both windows"
  main_active() { on_game xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$main_id")"; }
  wait_for 20 main_active || fail "the main window is not the active window after restoring: $(on_game xprop -root _NET_ACTIVE_WINDOW)"
  wait_for 20 covered || fail "after restoring, the main window does not cover the title window"
  # The first key goes to the main window: Enter presses Start, which has the focus.
  xdotool key Return
else
  click_at $((mx + 117)) $((my + 524))
fi

step "a game starts and pieces fall"
game_started() { shot game-started; cells game-started; occupied game-started 5 24 && row_empty game-started 23; }
wait_for 20 game_started || fail "no empty well with its floor: the game did not start"
point_at $((mx + 400)) $((my + 300))
xdotool key space Left Left Left Left Left Up
moved() { shot game-in-progress; cells game-in-progress; column_has_tile game-in-progress 1; }
wait_for 20 moved || fail "the keys did not move the piece to the wall and drop it"

step "dropping pieces until the game ends"
drop_pieces_until_game_over 80 30
box_id=$(new_window_named "$main_title")
box_over_main() {
  read -r bx by bw bh < <(geometry "$box_id")
  [ "$bx" -ge "$mx" ] && [ "$by" -ge "$my" ] && [ $((bx + bw)) -le $((mx + mw)) ] && [ $((by + bh)) -le $((my + mh)) ]
}
if [ "$desktop" = weston ]; then
  # weston's window manager opens a window where X has it at its map request, and puts a window that asks to be
  # moved or resized before then at the corner of the screen: whether such a box opens over the main window is a
  # race, so its log of the X requests it was sent must show none for the box between its making and its mapping.
  before_map() {
    awk -v w="$box_id" '
      index($0, "XCB_CREATE_NOTIFY (window " w ",") {made = 1}
      made && index($0, "XCB_CONFIGURE_REQUEST (window " w ")") {asked = $0; exit}
      made && index($0, "XCB_MAP_REQUEST (window " w ",") {mapped = 1; exit}
      END {
        if (asked != "") {print "asked to be moved or resized before it was mapped: " asked; exit 1}
        if (!mapped) {print "was not made and mapped by weston'"'"'s window manager, by its log"; exit 1}
      }' "$work/weston.log"
  }
  seen=$(before_map) || fail "the game-over box $seen"
  # weston shows the box where it places it without always telling X, whose idea of the box's place can stay
  # where the box was made: there the screen alone tells, so the box is looked for centred over the main window.
  read -r _ _ bw bh < <(geometry "$box_id")
  bx=$((mx + (mw - bw) / 2))
  by=$((my + (mh - bh) / 2))
else
  wait_for 20 box_over_main ||
    fail "the game-over box at $bx,$by ${bw}x${bh} is not over the main window at $mx,$my ${mw}x${mh}"
fi
step "game-over box ${bw}x${bh} at $bx,$by"
# On screen too: the box's light grey face over most of where the window system says the box is. The well under
# it, full of tiles at game over, shows none of that grey, so a box drawn elsewhere or not at all fails.
box_shows() { shot game-over; awk -v s="$(light_grey_share game-over "$bx" "$by" "$bw" "$bh")" 'BEGIN{exit !(s > 1 / 3)}'; }
wait_for 20 box_shows ||
  fail "the game-over box is not on screen over the main window: $(light_grey_share game-over "$bx" "$by" "$bw" "$bh") of its place is light grey"
point_at $((bx + bw / 2)) $((by + bh / 2))
xdotool key Return
box_gone() { ! box_up; }
wait_for 20 box_gone || fail "the game-over message did not close"

step "the close picture ends the program"
click_at $((mx + 770)) $((my + 18))
expect_game_to_end 20 "the close picture"
step "passed"
