#!/usr/bin/env bash
# The real program on a desktop session inside a virtual X server, checked by the window properties the desktop
# reads, by the X server's or the window manager's record of where the windows were put, and by screenshots of
# what it shows. On each desktop: the windows are centred on the part of the screen the desktop leaves free; the
# main window is mapped exactly over the title window and never shows anywhere else first; the game is one taskbar
# window; the window manager offers no way to move either window, and its modifier-drag leaves them in place; the
# game minimises and comes back as one, by its minimise picture or by the window manager's own minimise, and
# restoring it gives the keys to the main window; the game-over box opens over the main window, as wide as its
# caption needs, takes the keyboard at a key pressed where the window manager left it behind the box, cannot be
# minimised alone, and goes and comes back with the game, even while the keyboard is left behind it; the first key
# after the box is answered reaches the main window; the close picture ends the game. Where a desktop cannot do a check, the script says so as it runs. The desktops, each started by its function in tests/support/desktop_sessions.sh:
# "openbox", a window manager; "weston", a Wayland compositor with XWayland; "mutter_wayland", GNOME's compositor
# on Wayland with XWayland; "mutter_x11", GNOME's window manager on X11; "kwin_x11", KDE's window manager on X11;
# "kwin_wayland", KDE's compositor on Wayland with XWayland. The game opens on XWayland by itself where there is one.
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
# The records the checks read stay beside the screenshots.
trap 'end_game_and_helpers; end_desktop_leftovers; cp "$work"/root-events.log "$work"/weston.log "$out"/ 2>/dev/null || true; rm -rf "$work"' EXIT
declare -F "start_session_$mode" >/dev/null || { echo "e2e: unknown session $mode" >&2; exit 2; }
need_tools Xvfb xdotool xwininfo xprop xev import convert awk
[ -x "$program" ] || fail "no program at $program"

# The game's windows live on game_display; input and screenshots go through the virtual X server, where the
# game's screen starts at offset_x, offset_y.
"start_session_$mode"

on_game() { DISPLAY=$game_display "$@"; }
# Every window the manager makes, maps and moves at the top of the game's screen, from before the game starts.
on_game xev -root -event substructure -event property >"$work/root-events.log" 2>&1 &
helpers+=($!)
# xev says nothing when it starts to listen, and the game's first window could be mapped before then: a mark set
# on the root window until xev reports it shows that it listens.
xev_listens() {
  on_game xprop -root -f _VEXTIL_E2E_MARK 8s -set _VEXTIL_E2E_MARK listening
  grep -q _VEXTIL_E2E_MARK "$work/root-events.log"
}
wait_for 20 xev_listens || fail "xev reports no events of the game's screen"
# How the desktop's window manager places X windows, which decides how a check learns where a window was put:
# "x11", a manager that puts a window's frame where the window shall be before mapping it, where the X server's
# record of the frames says it all; "weston", whose manager maps a window's frame at the corner of the X screen and
# tells X where the compositor shows it only later, where its own log of the requests it was sent says where it
# placed the window.
placement=x11
[ "$desktop" = weston ] && placement=weston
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
# A drag of the pointer from one point of the game's screen to another with the button held, in steps as a hand
# moves it: a window manager may take a single jump for no drag at all.
drag() {
  local i
  point_at "$1" "$2"
  xdotool mousedown 1
  for i in 1 2 3 4 5; do
    point_at $(($1 + ($3 - $1) * i / 5)) $(($2 + ($4 - $2) * i / 5))
    sleep 0.05
  done
  xdotool mouseup 1
}

# The part of the game's screen the desktop leaves free for windows, "X Y W H": the manager's work area, or the
# whole screen where it names none.
free_area() {
  local area
  area=$(on_game xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ',' | awk 'NF >= 4 {print $1, $2, $3, $4}')
  [ -n "$area" ] || area=$(on_game xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print 0, 0, w, h}')
  echo "$area"
}

# The top-level window holding window $1 on the game's screen (the manager's frame of a managed window), in hex.
top_level_of() {
  local w tree
  w=$(printf '0x%x' "$1")
  while tree=$(on_game xwininfo -id "$w" -tree 2>/dev/null); do
    if grep -q 'Parent window id: .*(the root window)' <<<"$tree"; then echo "$w"; return 0; fi
    w=$(awk '/Parent window id:/ {print $4; exit}' <<<"$tree")
  done
  return 1
}
# Where the X server had top-level window $1 (hex) from its first mapping to its first unmapping, one "X Y W H" a
# line: its place and size when it was mapped, then each change after.
mapped_places() {
  awk -v RS= -v w="$1" '
    !index($0, "window " w ",") {next}
    /^(CreateNotify|ConfigureNotify)/ && match($0, /\(-?[0-9]+,-?[0-9]+\), width [0-9]+, height [0-9]+/) {
      p = substr($0, RSTART + 1, RLENGTH - 1); gsub(/[,)]|width |height /, " ", p); $0 = p; p = $1 " " $2 " " $3 " " $4
      if (mapped) print p; else last = p
    }
    /^MapNotify/ && !mapped {mapped = 1; print last}
    /^UnmapNotify/ && mapped {exit}' "$work/root-events.log"
}
# Where weston's window manager mapped window $1, "X Y", by its log of the X requests it was sent. A window that
# asks to be moved or resized between its making and its mapping is moved to the corner of the screen, and mapped
# there or where it asked depending on which of the two the manager sees first: that fails here.
mapped_at() {
  awk -v w="$1" '
    index($0, "XCB_CREATE_NOTIFY (window " w ",") {made = 1}
    made && index($0, "XCB_CONFIGURE_REQUEST (window " w ")") {asked = $0; exit}
    made && index($0, "XCB_MAP_REQUEST (window " w ",") {
      match($0, /@ -?[0-9]+,-?[0-9]+\)/); p = substr($0, RSTART + 2, RLENGTH - 3); sub(",", " ", p); exit
    }
    END {
      if (asked != "") {print "asked to be moved or resized before it was mapped: " asked; exit 1}
      if (p == "") {print "was not made and mapped by weston'"'"'s window manager, by its log"; exit 1}
      print p
    }' "$work/weston.log"
}
# Checks that window $1 showed at "X Y" ($2, its client area's place on the game's screen) from the first frame it
# was mapped with; prints what it found otherwise.
first_frame_at() {
  if [ "$placement" = weston ]; then
    # weston shows an XWayland window where it was mapped from its first frame, and only then tells X.
    local at
    at=$(mapped_at "$1") || { echo "$at"; return 1; }
    [ "$at" = "$2" ] || { echo "was mapped at ${at/ /,}, not ${2/ /,}"; return 1; }
  else
    local frame places now w h
    frame=$(top_level_of "$1") || { echo "has no window at the top of the screen"; return 1; }
    read -r _ _ w h < <(geometry "$1")
    # A frame shows the window once it is big enough to hold it: a manager may map its frame before sizing it.
    places=$(mapped_places "$frame" | awk -v w="$w" -v h="$h" '$3 >= w && $4 >= h {print $1, $2}' | uniq)
    now=$(on_game xwininfo -id "$frame" | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2} END {print x + 0, y + 0}')
    [ -n "$places" ] || { echo "was not mapped, by the X server's record"; return 1; }
    [ "$places" = "$now" ] || { echo "was mapped at $(echo "$places" | sed 's/ /,/' | paste -sd' ' | sed 's/ / then /g') before it stayed at ${now/ /,}"; return 1; }
    # The frame stays where it was mapped; the window in it lies where it must.
    local x y
    read -r x y _ _ < <(geometry "$1")
    [ "$x $y" = "$2" ] || { echo "lies at $x,$y, not ${2/ /,}"; return 1; }
  fi
}
# The window manager's own actions it offers for window $1, where it lists them (_NET_WM_ALLOWED_ACTIONS).
allowed_actions() { on_game xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed -n 's/.*= //p'; }
# X's record of where window $1 is matches "X Y" ($2); under weston X learns it after the screen shows it.
at_place() { local x y; read -r x y _ _ < <(geometry "$1"); [ "$x $y" = "$2" ]; }
iconic() { on_game xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
viewable() { on_game xwininfo -id "$1" | grep -q 'IsViewable'; }

step "starting the game"
game_env+=(SDL_AUDIODRIVER=dummy)
(cd "$(dirname "$program")" && exec env -u QT_QPA_PLATFORM "${game_env[@]}" "$program") >"$out/program.log" 2>&1 &
game_pid=$!

# On a Wayland desktop this finds the window only if the game chose XWayland by itself.
wait_for 30 window_named "$main_title" || fail "the title window never appeared on $game_display"
title_id=$(window_named "$main_title")
read -r fx fy fw fh < <(free_area)
place="$((fx + (fw - 792) / 2)) $((fy + (fh - 566) / 2))"
step "the title window is centred on the desktop's free area $fx,$fy ${fw}x${fh}: at ${place/ /,}"
wait_for 20 at_place "$title_id" "$place" || fail "the title window is at $(geometry "$title_id"), not at ${place/ /,}"
# The X server's record reaches the test a moment after the window shows.
wait_for 5 first_frame_at "$title_id" "$place" || fail "the title window $(first_frame_at "$title_id" "$place")"
read -r tx ty tw th < <(geometry "$title_id")
[ "$tw" -eq 792 ] && [ "$th" -eq 566 ] || fail "title window is ${tw}x${th}, not 792x566"
step "title window at $tx,$ty"
label_shows() { shot title; [ "$(lime_pixels title $((tx + 720)) $((ty + 544)) 65 13)" -gt 5 ]; }
wait_for 20 label_shows || fail "the title window's \"Alpha Version\" is not on screen where the window is"

step "a key brings the main window over the title window, where it shows from its first frame"
point_at $((tx + 400)) $((ty + 300))
xdotool key space
wait_for 20 new_window_named "$main_title" || fail "the main window did not come up after a key"
main_id=$(new_window_named "$main_title")
wait_for 20 at_place "$main_id" "$tx $ty" ||
  fail "main window at $(geometry "$main_id" | awk '{print $1 "," $2 " " $3 "x" $4}'), title window at $tx,$ty ${tw}x${th}"
wait_for 5 first_frame_at "$main_id" "$tx $ty" || fail "the main window $(first_frame_at "$main_id" "$tx $ty")"
read -r mx my mw mh < <(geometry "$main_id")
[ "$mw $mh" = "$tw $th" ] || fail "main window is ${mw}x${mh}, title window ${tw}x${th}"
# On screen: the close picture where the main window is, and nothing left of the title window's label.
covered() {
  shot main-window
  [ "$(lime_pixels main-window $((tx + 720)) $((ty + 544)) 65 13)" -eq 0 ] &&
    awk -v b="$(brightness main-window $((mx + 760)) $((my + 8)) 20 20)" 'BEGIN{exit !(b > 0.1)}'
}
wait_for 20 covered || fail "the main window does not cover the title window on screen"

step "the window manager offers no move for either window, and its modifier-drag leaves the main window in place"
if [ "$desktop" = weston ]; then
  # weston's shell moves any window with Super and a drag, whatever the window asks; its XWayland window manager
  # reads no hint that could stop it.
  step "(not on $mode: its shell has no way for a window to refuse being moved)"
else
  if [ "$desktop" = kwin ]; then
    # kwin reads a window's Motif functions only when the window says nothing of the newer hints, as Qt's always
    # do: it offers the move whatever the game asks, and only the drag below tells.
    step "(not on $mode: it offers every window a move; only a drag tells)"
  else
    for w in "$title_id" "$main_id"; do
      actions=$(allowed_actions "$w")
      [ -n "$actions" ] || fail "the window manager lists no allowed actions for window $w"
      grep -qE '_NET_WM_ACTION_(MOVE|RESIZE)\b' <<<"$actions" && fail "the window manager offers to move window $w: $actions"
    done
  fi
  xdotool keydown "$drag_modifier"
  drag $((mx + 400)) $((my + 540)) $((mx + 250)) $((my + 400))
  xdotool keyup "$drag_modifier"
  # A manager that moves the window anyway moves it at once; the game puts it back.
  sleep 0.5
  wait_for 5 at_place "$main_id" "$tx $ty" || fail "a drag with $drag_modifier held moved the main window to $(geometry "$main_id")"
  wait_for 5 at_place "$title_id" "$tx $ty" || fail "a drag with $drag_modifier held moved the title window to $(geometry "$title_id")"
fi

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
fi

both_iconic() { iconic "$title_id" && iconic "$main_id"; }
both_back() { viewable "$title_id" && viewable "$main_id" && ! iconic "$title_id" && ! iconic "$main_id"; }
main_active() { on_game xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$main_id")"; }
# What a taskbar does when its entry is clicked; weston's manager has no taskbar and takes no such request.
restore_from_taskbar() { on_game wmctrl -i -a "$title_id"; }
if [ "$lists_windows" != yes ]; then
  # weston's XWayland window manager takes no request to minimise a window (WM_CHANGE_STATE) and offers none of
  # its own: neither the minimise picture nor a taskbar's minimise can take the windows away there.
  step "(not on $mode: its XWayland window manager minimises no X window)"
else
  # The window manager's own minimise first, before the game has minimised anything itself.
  for way in "the window manager's minimise of the title window" "the minimise picture"; do
    step "$way, then restore from the taskbar entry"
    if [ "$way" = "the minimise picture" ]; then
      click_at $((mx + 746)) $((my + 18))
    else
      on_game xdotool windowminimize "$title_id"
    fi
    wait_for 20 both_iconic || fail "$way did not minimise both windows: title $(on_game xprop -id "$title_id" WM_STATE | grep state:), main $(on_game xprop -id "$main_id" WM_STATE | grep state:)"
    point_at 5 5
    restore_from_taskbar
    wait_for 20 both_back || fail "restoring the taskbar entry after $way did not bring back both windows"
    wait_for 20 main_active || fail "the main window is not the active window after restoring: $(on_game xprop -root _NET_ACTIVE_WINDOW)"
    wait_for 20 covered || fail "after restoring, the main window does not cover the title window"
  done
fi

step "a game starts and pieces fall"
if [ "$lists_windows" != yes ]; then
  click_at $((mx + 117)) $((my + 524))
else
  # The first key after restoring goes to the main window: Enter presses Start, which has the focus.
  xdotool key Return
fi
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
if [ "$placement" = weston ]; then
  seen=$(mapped_at "$box_id") || fail "the game-over box $seen"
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

step "the game-over box is as wide as its caption needs"
# The caption as a title bar sets it (a bold face, a little larger than a dialog's text), and room for three of
# the bar's buttons or its icon beside it.
# The caption the title bar shows: kwin gives windows of one name a number (the box's caption reads "Torvane
# Mardle Vextil <3>" there) and says so in the visible name.
caption=$(on_game xprop -id "$box_id" _NET_WM_VISIBLE_NAME | sed -n 's/.*= "\(.*\)"$/\1/p')
[ -n "$caption" ] || caption=$(on_game xprop -id "$box_id" _NET_WM_NAME | sed -n 's/.*= "\(.*\)"$/\1/p')
[ -n "$caption" ] || fail "the game-over box has no caption"
caption_px=$(convert -font DejaVu-Sans-Bold -pointsize 10 -density 96 label:"$caption" -format '%w' info:)
needed=$((caption_px + 3 * 22))
[ "$bw" -ge "$needed" ] || fail "the game-over box is $bw px wide; its caption \"$caption\" needs $needed px"

# A manager that prevents focus stealing refuses a window the keyboard when the player has pressed a key since the
# window asked for it, as when the game ends under the player's fingers: the keyboard then stays on the main
# window, which the box blocks. The manager is shown here a player's action later than anything the game has seen
# (the title window's user time, 1.5 s ahead of the X server's clock), and the keyboard is put on the main window,
# where the game's own request for the box is then refused; once that time has passed, the manager takes requests
# again. Where the keyboard cannot be held there, says why and is false.
mark_time() { grep '(_VEXTIL_E2E_MARK)' "$work/root-events.log" | sed -n 's/.*, time \([0-9]*\),.*/\1/p' | tail -n1; }
keyboard_on() { [ "$(on_game xdotool getwindowfocus)" = "$1" ]; }
keyboard_behind_box() {
  if [ "$game_display" != "$DISPLAY" ]; then
    step "(not on $mode: its X server's keyboard follows the compositor's, which no X client can move)"
    return 1
  elif [ "$desktop" != mutter ]; then
    # Seen once: the keyboard put on the main window went straight back to the box, as the game asked.
    step "(not on $mode: its window manager gives the box the keyboard whenever the game asks)"
    return 1
  fi
  local marks
  marks=$(grep -c '(_VEXTIL_E2E_MARK)' "$work/root-events.log")
  on_game xprop -root -f _VEXTIL_E2E_MARK 8s -set _VEXTIL_E2E_MARK "time-$SECONDS"
  mark_seen() { [ "$(grep -c '(_VEXTIL_E2E_MARK)' "$work/root-events.log")" -gt "$marks" ]; }
  wait_for 10 mark_seen || fail "xev reports no change of the root window's mark"
  on_game xprop -id "$title_id" -f _NET_WM_USER_TIME 32c -set _NET_WM_USER_TIME $(($(mark_time) + 1500))
  on_game xdotool windowfocus "$main_id"
  wait_for 5 keyboard_on "$main_id" || fail "the keyboard could not be put on the main window behind the box"
  sleep 1.6
}

step "a key pressed where the window manager left the keyboard, behind the game-over box, gives it to the box"
if keyboard_behind_box; then
  xdotool key shift
  wait_for 10 keyboard_on "$box_id" ||
    fail "after a key, the keyboard is on window $(on_game xdotool getwindowfocus), not on the game-over box $box_id"
fi

if [ "$lists_windows" != yes ]; then
  step "(not on $mode: its XWayland window manager minimises no X window, so nothing takes the box away)"
else
  step "the game-over box cannot be minimised alone, and goes and comes back with the game"
  # A manager that honours the box's hints refuses (mutter); one that minimises any window it frames takes the
  # windows the box belongs to along (openbox, kwin), and the game then minimises as one. Never is the box away
  # with the game's windows on screen.
  box_state() { echo "box $(on_game xprop -id "$box_id" WM_STATE | grep -o 'state: [A-Za-z]*'), title $(on_game xprop -id "$title_id" WM_STATE | grep -o 'state: [A-Za-z]*'), main $(on_game xprop -id "$main_id" WM_STATE | grep -o 'state: [A-Za-z]*')"; }
  on_game xdotool windowminimize "$box_id"
  box_iconic() { iconic "$box_id"; }
  wait_for 2 box_iconic || true
  # Iconic, and not on screen: a compositing manager (mutter) may keep a minimised window mapped and not draw it.
  box_away() { both_iconic && iconic "$box_id" && ! box_shows; }
  box_normal() { viewable "$box_id" && ! iconic "$box_id" && both_back; }
  box_settled() { box_normal || box_away; }
  wait_for 20 box_settled || fail "minimising the game-over box took it away alone: $(box_state)"
  if box_away; then
    step "the game went with the box; back from the taskbar entry"
    point_at 5 5
    restore_from_taskbar
    wait_for 20 box_normal || fail "restoring the game did not bring back the game-over box: $(box_state)"
  fi
  on_game xdotool windowminimize "$title_id"
  wait_for 20 box_away || fail "minimising the game left the game-over box on screen: $(box_state)"
  point_at 5 5
  restore_from_taskbar
  wait_for 20 box_normal || fail "restoring the game did not bring back the game-over box: $(box_state)"
  step "minimised while the keyboard is behind the game-over box, the game stays minimised"
  if keyboard_behind_box; then
    on_game xdotool windowminimize "$title_id"
    wait_for 20 box_away || fail "minimised with the keyboard behind the box, the game came back: $(box_state)"
    # Not brought back by the keyboard's leaving either, a moment later.
    sleep 1
    box_away || fail "minimised with the keyboard behind the box, the game came back: $(box_state)"
    point_at 5 5
    restore_from_taskbar
    wait_for 20 box_normal || fail "restoring the game did not bring back the game-over box: $(box_state)"
  fi
  wait_for 20 box_shows ||
    fail "the game-over box is not on screen over the main window after restoring: $(light_grey_share game-over "$bx" "$by" "$bw" "$bh") of its place is light grey"
fi
point_at $((bx + bw / 2)) $((by + bh / 2))
xdotool key Return
box_gone() { ! box_up; }
wait_for 20 box_gone || fail "the game-over message did not close"

if [ "$desktop" = weston ]; then
  # weston keeps its keyboard on the closed box until the box has faded out, and lets no X client move it: the
  # first key then is lost, and nothing the game can ask changes that.
  step "(not on $mode: its shell gives the keyboard back only once the closed box has faded)"
else
  step "the first key after the box reaches the main window: Start, which has the focus"
  # As a player would, a moment after the box has gone.
  sleep 0.5
  point_at $((mx + 400)) $((my + 300))
  xdotool key space
  started_again() { shot started-again; cells started-again; occupied started-again 5 24 && row_empty started-again 23; }
  wait_for 10 started_again || fail "the first key after the game-over box did not start a new game"
fi

step "the close picture ends the program"
click_at $((mx + 770)) $((my + 18))
expect_game_to_end 20 "the close picture"
step "passed"
