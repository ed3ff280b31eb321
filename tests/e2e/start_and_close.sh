#!/usr/bin/env bash
# The built program opens a real window and ends with status 0 when the window is closed.
# Arguments are given to show that they change nothing.
# Arguments: the program, xclose.
set -u
program=$1
xclose=$2
. "$(dirname "$0")/xvfb_session.sh"

start_program run -platform offscreen --reverse -style bogus
wait_window '^Quorvane$'
"$xclose" "$window" || fail "xclose could not reach the window"
wait_exit "closing the window did not end the program"
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"
echo "window $window closed; exit status 0"
