#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the
# program, its device component where the program looks for it, the desktop
# entry and the icon. Then starts the installed program under a real window
# manager: it must open its main window rather than the message that the
# component is missing, and File > Exit must end it normally after saving the
# placement.
# Usage: installed.sh BUILD_FOLDER
set -euo pipefail

build=$1
program=

source "$(dirname "$0")/xsession.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || fail "cmake --install failed: $(cat "$work/install.log")"

for file in bin/orvandel lib/orvandel/liborvandel-devicesim.so \
            share/applications/orvandel.desktop share/icons/hicolor/scalable/apps/orvandel.svg; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/orvandel" ] || fail "bin/orvandel is not executable"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/orvandel.desktop" || fail "the desktop entry is not valid"
fi
grep -q '^Exec=orvandel$' "$prefix/share/applications/orvandel.desktop" || fail "the desktop entry starts something else"
grep -q '^Icon=orvandel$' "$prefix/share/applications/orvandel.desktop" || fail "the desktop entry names another icon"

program=$prefix/bin/orvandel
start_program
# The message box that a missing component brings up is much smaller.
main_window_sized "$(outer_geometry)" || fail "the installed program showed a window at $(outer_geometry), not its main window"
exit_by_menu
[ -f "$settings" ] || fail "the installed program saved no placement"
echo "installed into $prefix: the program found its component and ended normally"
