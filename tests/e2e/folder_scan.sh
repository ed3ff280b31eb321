#!/usr/bin/env bash
# The folder scan as a user does it, on the built program under Xvfb: press the button, type
# the folder's name into the chooser and press Enter, dismiss each "Failed to read file." box, then
# copy the text area with Edit > Select All and Edit > Copy and compare the clipboard. A second
# run closes the chooser without a choice: the program must end with status 0.
# Each key goes to a window once that window has the keyboard; nothing waits a fixed time.
# Arguments: the program, the fixture maker (make_scan_folder).
set -u
program=$1
maker=$2

. "$(dirname "$0")/xvfb_session.sh"
command -v xclip >/dev/null || fail "xclip is needed to read the clipboard"

chooser_title='^This is a window title\.$'

# Presses the button in the main window $1 and sets chooser to the folder chooser it opens.
# The button is at 40,34 178x22 in the 600x400 content area, below a menu bar whose height
# the window's own height tells.
press_button() {
  local WINDOW WIDTH HEIGHT X Y SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  bar=$((HEIGHT - 400))
  ((bar >= 0 && bar < 100)) ||
    fail "the main window is ${WIDTH}x$HEIGHT: not 400 high below a menu bar"
  xdotool mousemove --window "$1" 129 $((bar + 45)) click 1
  wait_window "$chooser_title"
  chooser=$window
  wait_focus "$chooser" "the folder chooser"
}

# Starts the program and waits until its main window has the keyboard; sets main.
start_main() {
  start_program "$1"
  wait_window '^Quorvane$'
  main=$window
  wait_focus "$main" "the main window"
}

"$maker" "$HOME/music" >"$e2e_dir/expected" || fail "cannot make the folder"
messages=$(head -n 1 "$e2e_dir/expected" | cut -d' ' -f2)
expected=$(tail -n +2 "$e2e_dir/expected"; echo .)
expected=${expected%.}

# ---- a scan ----
# The chooser starts in the home: there only the folder's own name is typed, since a typed
# path makes the dialog load each folder on the way, which can clear the name field mid-typing.
start_main run1
press_button "$main"
xdotool type --delay 10 music
xdotool key Return
wait_gone "$chooser_title" "$chooser"

for i in $(seq "$messages"); do
  wait_for "message box $i of $messages did not come" found_window '^Quorvane$' "$main"
  box=$window
  wait_focus "$box" "message box $i"
  xdotool key Return
  wait_gone '^Quorvane$' "$box"
done

# The text area is copied until it holds every line: the scan may still be reading the files
# after the last box, and the window can be copied from meanwhile. A box beyond those
# expected would be modal and stay shown, and the copy would hold no line read after it.
no_more_boxes() {
  [ -z "$(windows '^Quorvane$' "$main")" ] || fail "more message boxes than the $messages expected"
}
main_has_keyboard() { no_more_boxes; has_focus "$main"; }
menu_open() { no_more_boxes; [ -n "$(menus)" ]; }
menu_closed() { [ -z "$(menus)" ]; }
edit_command() {  # $1: the item's mnemonic, $2: its name
  xdotool key alt+e
  wait_for "Edit did not open its menu for $2" menu_open
  xdotool key "$1"
  wait_for "the Edit menu stayed open after $2" menu_closed
}
# The window manager gives the keyboard back to the main window once the last box has gone.
wait_for "the main window did not get the keyboard back" main_has_keyboard
xdotool mousemove --window "$main" 409 $((bar + 211)) click 1  # into the text area
end=$((SECONDS + e2e_deadline))
while :; do
  edit_command a "Select All"
  edit_command c "Copy"
  copied=$(xclip -o -selection clipboard 2>/dev/null; echo .)
  copied=${copied%.}
  [ "$copied" = "$expected" ] && break
  if [ "${expected#"$copied"}" = "$expected" ] && [ -n "$copied" ] || ((SECONDS >= end)); then
    printf 'expected:\n%s\ncopied:\n%s\n' "$expected" "$copied"
    fail "the text area does not show the expected lines"
  fi
done
no_more_boxes
ours "$app" || fail "the program ended after a scan"
stop_program

# ---- no folder chosen ----
start_main run2
press_button "$main"
xdotool key Escape
wait_exit "closing the chooser without a choice did not end the program"
[ "$status" -eq 0 ] || fail "exit status $status after closing the chooser, not 0"
echo "scan shown and copied as expected; closing the chooser ended the program with status 0"
