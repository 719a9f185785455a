# Shared by the real-window tests: a virtual X display with the openbox
# window manager, a temporary home for the program, and helpers to start the
# program, read its window's outer bounds and its stored placement. Source it;
# everything it started is ended, by process id, when the sourcing script exits.
# Expects: program (the program to run).

for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  local i
  for ((i = 0; i < tenths; i++)); do
    if "$@" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Xvfb picks a display number nobody uses and tells it, so tests running side
# by side never race for one.
# -noreset: the server would otherwise reset when the probe below disconnects,
# and a client connecting meanwhile is refused.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 100 grep -q '^[0-9]' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n 1 "$work/display")
wait_for 100 xdpyinfo || fail "Xvfb did not answer on $DISPLAY: $(cat "$work/xvfb.log")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
  || fail "openbox did not start: $(cat "$work/openbox.log")"

# The program's own settings folder, and its built-in simulated bus.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DEVICESIM_BUS QT_QPA_PLATFORM WAYLAND_DISPLAY
# No session bus: Qt's accessibility bridge would otherwise autolaunch one on
# this display (where dbus-x11 is installed), a daemon that outlives the test
# and a library ThreadSanitizer cannot follow.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export TZ=Europe/Berlin
settings=$XDG_CONFIG_HOME/Orvandel/Orvandel.conf

program_pid=
window=
start_program() {
  "$program" >>"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 150 xdotool search --onlyvisible --pid "$program_pid" --name '^Orvandel$' \
    || fail "no window appeared: $(cat "$work/program.log")"
  window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Orvandel$' | head -n 1)
  # Let the window manager frame it and the program settle its outer size.
  wait_for 50 sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q ="
  sleep 0.5
}

# Outer bounds, frame included: the client's place and size widened by the
# frame extents the window manager announces.
outer_geometry() {
  local info extents left right top bottom x y width height
  info=$(xwininfo -id "$window")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  width=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -e 's/.*= *//' -e 's/,//g')
  read -r left right top bottom <<<"$extents"
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# The stored placement in twips, as "left top width height". The program
# maps twips to pixels by its font, so only it can turn them into pixels.
stored_placement() {
  local key values=()
  for key in MainLeft MainTop MainWidth MainHeight; do
    local twips
    twips=$(sed -n "s/^$key=//p" "$settings")
    [[ "$twips" =~ ^-?[0-9]+$ ]] || fail "$key in $settings is '$twips'"
    values+=("$twips")
  done
  echo "${values[*]}"
}

# Whether outer bounds "left top width height" are the main window's rather
# than a message box's, which is much smaller.
main_window_sized() {
  local left top width height
  read -r left top width height <<<"$1"
  [ "$width" -ge 300 ] && [ "$height" -ge 300 ]
}

wait_until_ended() {
  wait_for 100 sh -c "! kill -0 $program_pid" || fail "the program did not end"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status: $(tail -n 40 "$work/program.log")"
}

# File > Exit by the keyboard. A loaded machine may open the menu after the
# next key has gone, so the sequence is tried again while the program runs.
exit_by_menu() {
  local attempt
  for attempt in 1 2 3; do
    activate
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key --clearmodifiers x
    if wait_for 50 sh -c "! kill -0 $program_pid"; then
      wait_until_ended
      return 0
    fi
    xdotool key --clearmodifiers Escape
  done
  fail "File > Exit did not end the program"
}

activate() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  wait_for 30 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "the window did not take the focus"
}

