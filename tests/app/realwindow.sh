#!/usr/bin/env bash
# Runs Orvandel in a real window, under Xvfb with the openbox window manager,
# three times in a row: the first run fetches the built-in bus's log, is moved
# and resized and exits by File > Exit; the second and third must open at the
# same outer place and size, frame included, with nothing drifting, and the
# third closes through the window manager as the close box does.
# Usage: realwindow.sh PROGRAM OUTPUT_FOLDER   (the screenshot goes there)
set -euo pipefail

program=$1
output=$2

source "$(dirname "$0")/xsession.sh"

# First run: defaults, a download, then moved and resized by hand.
start_program
[ "$(outer_geometry)" = "67 67 433 433" ] || fail "first start at $(outer_geometry), not at the defaults"
activate
xdotool key --clearmodifiers alt+g
sleep 1.5
import -window root "$output/realwindow.png"
# A download that failed or found no logger would have left a message box open.
windows=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Orvandel$' | wc -l)
[ "$windows" -eq 1 ] || fail "the download left $((windows - 1)) message box(es) open; see $output/realwindow.png"
xdotool windowmove --sync "$window" 240 180
xdotool windowsize --sync "$window" 520 410
sleep 0.5
moved=$(outer_geometry)
[ "$moved" != "67 67 433 433" ] || fail "the window did not move"
exit_by_menu
[ "$(stored_geometry)" = "$moved" ] || fail "saved $(stored_geometry), but the window stood at $moved"
echo "first run: moved to $moved and saved it"

# Second run: back where it was; closed by File > Exit again.
start_program
[ "$(outer_geometry)" = "$moved" ] || fail "second start at $(outer_geometry), not at $moved"
exit_by_menu
[ "$(stored_geometry)" = "$moved" ] || fail "after the second run the store drifted to $(stored_geometry)"
echo "second run: opened at $moved"

# Third run: still no drift; closed by the window manager, as the close box does.
start_program
[ "$(outer_geometry)" = "$moved" ] || fail "third start at $(outer_geometry), not at $moved"
activate
xdotool key --clearmodifiers alt+F4
wait_until_ended
[ "$(stored_geometry)" = "$moved" ] || fail "after the third run the store drifted to $(stored_geometry)"
echo "third run: opened at $moved, closed by the window manager"
echo "screenshot: $output/realwindow.png"
