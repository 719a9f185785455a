#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the
# program, its device component where the program looks for it, the desktop
# entry and the icon. Then starts the installed program under a real window
# manager: it must open its main window rather than the message that the
# component is missing, and File > Exit must end it normally after saving the
# placement. The installed orvandel-export finds the same component and
# writes the built-in bus's log.
# Usage: installed.sh BUILD_FOLDER
set -euo pipefail

build=$1
program=

source "$(dirname "$0")/xsession.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || fail "cmake --install failed: $(cat "$work/install.log")"

for file in bin/orvandel bin/orvandel-export lib/orvandel/liborvandel-devicesim.so \
            share/applications/orvandel.desktop share/icons/hicolor/scalable/apps/orvandel.svg; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/orvandel" ] || fail "bin/orvandel is not executable"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/orvandel.desktop" || fail "the desktop entry is not valid"
fi
grep -q '^Exec=orvandel$' "$prefix/share/applications/orvandel.desktop" || fail "the desktop entry starts something else"
grep -q '^Icon=orvandel$' "$prefix/share/applications/orvandel.desktop" || fail "the desktop entry names another icon"

[ -x "$prefix/bin/orvandel-export" ] || fail "bin/orvandel-export is not executable"
exported=$(env -u DEVICESIM_BUS "$prefix/bin/orvandel-export" 2>"$work/export.err") \
  || fail "the installed orvandel-export failed: $(cat "$work/export.err")"
[ "$(printf '%s\n' "$exported" | head -n 1)" = $'time,utc,celsius\r' ] \
  || fail "the installed orvandel-export wrote no CSV header"
[ "$(printf '%s\n' "$exported" | wc -l)" -gt 100 ] \
  || fail "the installed orvandel-export wrote fewer rows than the built-in bus holds"

program=$prefix/bin/orvandel
start_program
# The message box that a missing component brings up is much smaller.
main_window_sized "$(outer_geometry)" || fail "the installed program showed a window at $(outer_geometry), not its main window"
exit_by_menu
[ -f "$settings" ] || fail "the installed program saved no placement"
echo "installed into $prefix: the program found its component and ended normally"
