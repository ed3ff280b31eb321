# Sourced by the end-to-end tests: a private Xvfb with openbox on it, a private home, and
# helpers that wait for what a user would wait for. Each wait has one generous deadline that
# only bounds a failure; a wait never stands in for a state the test can see.
# Sets: e2e_dir (removed at the end), DISPLAY, HOME. Uses: $program.
for tool in Xvfb xdotool openbox xprop; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: Xvfb, xdotool, openbox and xprop are needed for this test"
    exit 77
  }
done

e2e_deadline=30  # seconds; a step of a passing run takes well under one
e2e_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e.XXXXXX")
# The processes started: each is cleared once reaped, as its number may then be reused.
app=
openbox_pid=
xvfb_pid=

# Whether process $1 is still one this shell started: bash reaps its children as they end,
# and a number it has reaped may be another process's by now.
ours() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  set -- ${stat##*) }  # the state, then the parent
  [ "$1" != Z ] && [ "$2" = $$ ]
}

# Ends what the test started, the X server last, and waits for each, so that no process and
# no display lock outlives the test, whatever way it ends.
e2e_end() {
  local p
  for p in $app $openbox_pid $xvfb_pid; do
    ours "$p" || continue
    kill "$p"
    for _ in $(seq 100); do ours "$p" || break; sleep 0.05; done
    ours "$p" && kill -9 "$p"
    wait "$p" 2>/dev/null
  done
  rm -rf "$e2e_dir"
}
trap e2e_end EXIT
trap 'exit 1' INT TERM HUP PIPE

# Says what failed, with the programs' output and a picture of the screen, and ends the test.
# The picture goes to the test's working folder, named after the test: never a shared place.
fail() {
  echo "FAIL: $*"
  local log shot
  for log in "$e2e_dir"/*.log; do
    [ -s "$log" ] && { echo "--- ${log##*/}:"; cat "$log"; }
  done
  shot=$PWD/e2e-$(basename "$0" .sh)-failure.png
  if [ -n "$xvfb_pid" ] && ours "$xvfb_pid" && command -v import >/dev/null &&
    import -window root "$e2e_dir/screen.png" 2>/dev/null &&
    mv -f "$e2e_dir/screen.png" "$shot"; then
    echo "screen saved in $shot"
  fi
  exit 1
}

# Runs "$@" until it succeeds; fails, naming $1 as what did not happen, after the deadline,
# or at once when the program under test has ended (it then cannot bring that about).
wait_for() {
  local what=$1 end=$((SECONDS + e2e_deadline))
  shift
  until "$@"; do
    if [ -n "$app" ] && ! ours "$app"; then
      wait "$app"
      set -- $?
      app=
      fail "$what: the program ended with status $1 instead"
    fi
    ((SECONDS < end)) || fail "$what (waited ${e2e_deadline} s)"
    sleep 0.05
  done
}

# A private X server, free display number chosen by the server itself. Without -noreset the
# server resets whenever its last client leaves, and drops a connection made meanwhile: the
# program's own, right after its display check's child has gone. Without -r, a key that
# xdotool holds down longer than the repeat delay, as on a busy machine, is typed twice.
start_xvfb() {
  local try end
  for try in 1 2 3; do
    : >"$e2e_dir/display"
    Xvfb -displayfd 4 -screen 0 1280x900x24 -nolisten tcp -noreset -r 4>"$e2e_dir/display" \
      >"$e2e_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # It ends at once when another server takes the number it was about to use: try again.
    end=$((SECONDS + e2e_deadline))
    until [ -s "$e2e_dir/display" ] || ! ours "$xvfb_pid" || ((SECONDS >= end)); do
      sleep 0.05
    done
    if [ -s "$e2e_dir/display" ]; then
      export DISPLAY=:$(head -n 1 "$e2e_dir/display") QT_QPA_PLATFORM=xcb
      return 0
    fi
    ours "$xvfb_pid" && kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  fail "Xvfb did not start"
}

# Everything a program started here might write goes into the test's own folder, and nothing
# of the desktop the tests may be run from reaches it: not its session bus, nor its theme or
# scaling, which would move the menus out of the window or the button from where it is.
export HOME=$e2e_dir/home XDG_RUNTIME_DIR=$e2e_dir/runtime
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS \
  QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
start_xvfb

# A window manager, as on a desktop: it focuses new windows and dialogs, which the tests wait
# for before typing. It has no key or mouse bindings of its own: with them it holds each click
# on a window until it has looked at it, so that keys typed after a click could reach the
# program before the click. The program starts once openbox has run its start-up command,
# which it does after its own start-up, just before it waits for events: a window mapped
# earlier can wait unmanaged, and unseen, until some later event wakes openbox.
cat >"$e2e_dir/rc.xml" <<'END'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
END
openbox --sm-disable --config-file "$e2e_dir/rc.xml" --startup "touch '$e2e_dir/wm-ready'" \
  >"$e2e_dir/openbox.out" 2>&1 &
openbox_pid=$!
wm_ready() {
  ours "$openbox_pid" || fail "openbox ended at once: $(cat "$e2e_dir/openbox.out")"
  [ -e "$e2e_dir/wm-ready" ]
}
wait_for "openbox did not start" wm_ready

# Starts the program with the given arguments; its output goes to $1.log in the test's folder.
start_program() {
  local log=$e2e_dir/$1.log
  shift
  "$program" "$@" >"$log" 2>&1 &
  app=$!
}

# Ids of the program's windows that the window manager shows (its main window and dialogs,
# not its menus or tool tips), titled $1 (an extended regular expression), except $2. Titles
# are read as window managers read them, _NET_WM_NAME first: a search by name alone misses
# windows whose WM_NAME Qt leaves unset.
windows() {
  local w
  for w in $(xdotool search --onlyvisible --class '^[Qq]uorvane$' 2>/dev/null); do
    [ "$w" = "${2:-none}" ] && continue
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state: Normal' &&
      xdotool getwindowname "$w" 2>/dev/null | grep -Eq "$1" && echo "$w"
  done
}
# Ids of the program's open menus: shown, but not by the window manager.
menus() {
  local w
  for w in $(xdotool search --onlyvisible --class '^[Qq]uorvane$' 2>/dev/null); do
    xprop -id "$w" WM_STATE _NET_WM_WINDOW_TYPE 2>/dev/null |
      grep -Eq 'window state|_NET_WM_WINDOW_TYPE_TOOLTIP' || echo "$w"
  done
}
found_window() {
  window=$(windows "$@" | head -n 1)
  [ -n "$window" ]
}
# Sets window to the id of a visible window of the program titled $1 (an extended regular
# expression), other than window $2.
wait_window() { wait_for "no window titled $1" found_window "$@"; }
not_shown() { ! windows "$1" | grep -qx "$2"; }
# Waits until window $2, titled $1, is no longer shown.
wait_gone() { wait_for "the window titled $1 stayed" not_shown "$1" "$2"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Waits until window $1 has the keyboard: keys typed before that go elsewhere.
wait_focus() { wait_for "${2:-window $1} did not get the keyboard" has_focus "$1"; }
# Waits until the program ends and sets status to its exit status.
wait_exit() {
  local end=$((SECONDS + e2e_deadline))
  while ours "$app"; do
    ((SECONDS < end)) || fail "$1 (the program still runs after ${e2e_deadline} s)"
    sleep 0.05
  done
  wait "$app"
  status=$?
  app=
}
# Ends the program.
stop_program() {
  ours "$app" && kill "$app"
  wait "$app" 2>/dev/null
  app=
}
