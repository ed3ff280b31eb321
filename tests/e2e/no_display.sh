#!/usr/bin/env bash
# Without a usable display the program says so in one line and ends with status 1; when its
# X server goes away it ends with status 1, not a crash.
# Arguments: the program.
set -u
program=$1
. "$(dirname "$0")/xvfb_session.sh"

# Runs the program with "env $@" and expects the one-line refusal and status 1. A private
# display is up meanwhile: a platform that is not a desktop's is refused even so.
expect_refusal() {
  local out status
  out=$(timeout "$e2e_deadline" env "$@" "$program" 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "[$*] exit status $status; it printed: $out"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && grep -q "needs a graphical display" <<<"$out" ||
    fail "[$*] printed: $out"
}
expect_refusal -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
for p in bogus offscreen minimal vnc; do expect_refusal QT_QPA_PLATFORM=$p; done

# A display where no server is: a number with neither a socket nor a lock, held by a lock of
# ours while the program looks for it, since an X server takes no number another has locked.
# The lock goes however the check ends; left by a killed test, it names a process that is
# gone, which X servers take as no lock.
tried=
for n in $(seq 100 999); do
  [ -e /tmp/.X11-unix/X$n ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix && continue
  (set -C && printf '%10d\n' $$ >/tmp/.X$n-lock) 2>/dev/null || continue
  (expect_refusal DISPLAY=:$n QT_QPA_PLATFORM=xcb)
  refused=$?
  rm -f /tmp/.X$n-lock
  [ $refused -eq 0 ] || exit 1
  tried=$n
  break
done
[ -n "$tried" ] || fail "found no free display number to try"

start_program run
wait_window '^Quorvane$'
# The server ends as it does when it is stopped: its clients' connections close under them.
kill "$xvfb_pid"
wait_exit "the program did not end when its display went"
[ $status -eq 1 ] || fail "exit status $status after the display went, not 1" \
  "$( ((status > 128)) && echo "(signal $((status - 128)))")"
echo "refused without a display; status 1 when the display went"
