#!/usr/bin/env bash
# Runs lupdate over the program's sources into a temporary .ts file and fails
# on anything it reports: a text it cannot attribute to a translation context
# ("Cannot invoke tr() like this", "Class ... lacks Q_OBJECT macro") would
# never reach a translator.
# The sources are the folders of the source tree that build a part of the
# program: each with a CMakeLists.txt, the tests, benchmarks and fuzz targets
# left out.
# Usage: lupdate.sh SOURCE_FOLDER [LUPDATE]
set -euo pipefail

source=$1
lupdate=${2:-/usr/lib/qt6/bin/lupdate}
if [ ! -x "$lupdate" ]; then
  echo "SKIP: $lupdate is missing (scripts/install-deps.sh installs qt6-l10n-tools)" >&2
  exit 77
fi

folders=()
for folder in "$source"/*/; do
  name=$(basename "$folder")
  case $name in
    tests | bench | fuzz) continue ;;
  esac
  [ -f "$folder/CMakeLists.txt" ] && folders+=("${folder%/}")
done
[ ${#folders[@]} -gt 0 ] || { echo "FAIL: no source folders under $source" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$lupdate" -silent -no-obsolete -locations none "${folders[@]}" -ts "$work/orvandel.ts" >"$work/lupdate.log" 2>&1 \
  || { echo "FAIL: lupdate failed: $(cat "$work/lupdate.log")" >&2; exit 1; }
if [ -s "$work/lupdate.log" ]; then
  echo "FAIL: texts lupdate cannot attribute:" >&2
  cat "$work/lupdate.log" >&2
  exit 1
fi
grep -q '<message>' "$work/orvandel.ts" || { echo "FAIL: lupdate found no texts at all" >&2; exit 1; }
echo "lupdate: $(grep -c '<message>' "$work/orvandel.ts") texts in $(grep -c '<context>' "$work/orvandel.ts") contexts, all attributed"
