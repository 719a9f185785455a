#!/usr/bin/env bash
# Runs Orvandel in a real window, under Xvfb with the openbox window manager,
# four times in a row: the first run fetches the built-in bus's log, is moved
# and resized and exits by File > Exit; the second and third must open at the
# same outer place and size, frame included, with nothing drifting, and the
# third closes through the window manager as the close box does; the fourth,
# at a larger font, must open wholly on the screen.
# Usage: realwindow.sh PROGRAM OUTPUT_FOLDER   (the screenshot goes there)
set -euo pipefail

program=$1
output=$2

source "$(dirname "$0")/xsession.sh"

# First run: defaults, a download, then moved and resized by hand.
start_program
first=$(outer_geometry)
main_window_sized "$first" || fail "first start at $first, too small for the main window"
activate
xdotool key --clearmodifiers alt+g
sleep 1.5
import -window root "$output/realwindow.png"
# A download that failed or found no logger would have left a message box open.
windows=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Orvandel$' | wc -l)
[ "$windows" -eq 1 ] || fail "the download left $((windows - 1)) message box(es) open; see $output/realwindow.png"
xdotool windowmove --sync "$window" 240 180
xdotool windowsize --sync "$window" 620 510
sleep 0.5
moved=$(outer_geometry)
[ "$moved" != "$first" ] || fail "the window did not move"
exit_by_menu
saved=$(stored_placement)
echo "first run: moved to $moved and saved $saved (twips)"

# Second run: back where it was; closed by File > Exit again.
start_program
[ "$(outer_geometry)" = "$moved" ] || fail "second start at $(outer_geometry), not at $moved"
exit_by_menu
[ "$(stored_placement)" = "$saved" ] || fail "after the second run the store drifted to $(stored_placement)"
echo "second run: opened at $moved"

# Third run: still no drift; closed by the window manager, as the close box does.
start_program
[ "$(outer_geometry)" = "$moved" ] || fail "third start at $(outer_geometry), not at $moved"
activate
xdotool key --clearmodifiers alt+F4
wait_until_ended
[ "$(stored_placement)" = "$saved" ] || fail "after the third run the store drifted to $(stored_placement)"
echo "third run: opened at $moved, closed by the window manager"

# Fourth run at 144 dots an inch (pixels scaled by 1.5): the same placement
# makes a larger window, which comes back wholly on the screen rather than
# hanging off its right and bottom edges. One device pixel is let pass: at a
# scale of 1.5, logical pixels round to it.
QT_FONT_DPI=144 start_program
read -r left top width height <<<"$(outer_geometry)"
read -r screen_width screen_height <<<"$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')"
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le $((screen_width + 1)) ] \
  && [ $((top + height)) -le $((screen_height + 1)) ] \
  || fail "at 144 dpi the window opened at $left $top $width $height, not wholly on the ${screen_width}x$screen_height screen"
exit_by_menu
echo "fourth run, 144 dpi: opened wholly on the screen at $left $top $width $height"
echo "screenshot: $output/realwindow.png"
