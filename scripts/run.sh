#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvandel with its built-in
# simulated bus. Without a display it shows the bus's log in the terminal
# instead, read by orvandel-export, and says how to start the window on a
# virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DBUILD_TESTING=OFF -DORVANDEL_BENCHMARKS=OFF
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/orvandel
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "The temperature log of the built-in simulated bus, read by build/bin/orvandel-export:"
echo
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
env -u DEVICESIM_BUS build/bin/orvandel-export --format table >"$table" || status=$?
if [ "$status" -ne 0 ]; then
  echo "orvandel-export failed (exit code $status)." >&2
  exit "$status"
fi
# The header and the first rows, the last rows and the count.
lines=$(wc -l <"$table")
if [ "$lines" -le 12 ]; then
  cat "$table"
else
  head -n 7 "$table"
  echo "..."
  tail -n 4 "$table"
fi
echo
echo "To start the Orvandel window on a virtual display:  xvfb-run -a build/bin/orvandel"
