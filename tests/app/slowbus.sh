#!/usr/bin/env bash
# Orvandel in a real window on the simulated component's slow and stuck
# buses, its calls followed through the component's call trace: the window
# answers while the log comes in, Esc stops the run and gives the adapter
# back, a fresh run starts at once, File > Exit during a run waits for the
# adapter, and closing while the device is stuck ends the program within about
# five seconds, saying why in a box and on standard error.
# Usage: slowbus.sh PROGRAM EXAMPLES_FOLDER OUTPUT_FOLDER   (screenshot there)
set -euo pipefail

program=$1
examples=$2
output=$3

source "$(dirname "$0")/xsession.sh"

trace=$work/trace.txt
export DEVICESIM_TRACE=$trace
touch "$trace"

lines() { wc -l <"$trace"; }
# Whether the trace, from line $1 on, holds a line matching $2.
traced_since() { tail -n "+$1" "$trace" | grep -qP "$2"; }

# Slow bus: 2,048 samples at about 4 ms each.
export DEVICESIM_BUS=$examples/slow-bus.json
start_program
activate
xdotool key --clearmodifiers alt+g
wait_for 100 traced_since 1 '^getAt\t200\t' || fail "the download did not get far: $(cat "$work/program.log")"
import -window root "$output/slowbus.png"
# The window answers meanwhile: the window manager can move it at once.
xdotool windowmove --sync "$window" 200 150
moved=$(outer_geometry)
xdotool key --clearmodifiers Escape
wait_for 50 traced_since 1 '^freePort\t' || fail "Esc did not give the adapter back"
read_samples=$(grep -cP '^getAt\t' "$trace")
[ "$read_samples" -lt 2048 ] || fail "the run read all $read_samples samples despite Esc"
tail -n 2 "$trace" | cut -f 1 | tr '\n' ' ' | grep -qx 'endExclusive freePort ' \
  || fail "after Esc the calls were: $(tail -n 4 "$trace" | cut -f 1 | tr '\n' ' ')"
echo "Esc: stopped after $read_samples samples, adapter given back"

# At once a fresh run; File > Exit in its midst waits for the adapter.
from=$(($(lines) + 1))
activate
xdotool key --clearmodifiers alt+g
wait_for 50 traced_since "$from" '^getAt\t' || fail "a second run did not start"
exit_by_menu
tail -n 1 "$trace" | grep -qP '^freePort\t' || fail "closing during a run left the adapter held"
saved=$(stored_placement)
echo "File > Exit during a run: adapter given back, placement saved"

# Stuck device: getAt(1024) takes a minute.
export DEVICESIM_BUS=$examples/stuck-device.json
from=$(($(lines) + 1))
start_program
activate
xdotool key --clearmodifiers alt+g
wait_for 100 traced_since "$from" '^getAt\t1023\t' || fail "the download did not reach the stuck sample"
# Only the program can turn its twips into pixels, so it is the reopened
# window that shows what was saved: the stuck run's close must save too.
xdotool windowmove --sync "$window" 250 180
moved=$(outer_geometry)
xdotool key --clearmodifiers alt+F4
# Five seconds of waiting, and room for a loaded machine; then a box beside
# the window says the adapter is held, and answering it ends the program.
held_box_shown() {
  [ "$(xdotool search --onlyvisible --pid "$program_pid" --name '^Orvandel$' | wc -l)" -ge 2 ]
}
wait_for 80 held_box_shown || fail "no box said the adapter was held: $(tail -n 20 "$work/program.log")"
import -window root "$output/stuckdevice.png"
box=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Orvandel$' | grep -vx "$window" | head -n 1)
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
# Unanswered, the box goes by itself after ten seconds.
wait_for 150 sh -c "! kill -0 $program_pid" || fail "the program did not end after closing"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 3 ] || fail "the program ended with status $status: $(tail -n 20 "$work/program.log")"
grep -q 'could not be given back' "$work/program.log" || fail "nothing said the adapter was held"
traced_since "$from" '^freePort\t' && fail "the stuck run claims to have given the adapter back"
[ "$(stored_placement)" != "$saved" ] || fail "closing a stuck run saved nothing: still $saved"
unset DEVICESIM_BUS
start_program
[ "$(outer_geometry)" = "$moved" ] || fail "after a stuck run the window reopened at $(outer_geometry), not $moved"
exit_by_menu
echo "stuck device: closed anyway, status $status, adapter reported held"
echo "screenshot: $output/slowbus.png"
