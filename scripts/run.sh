#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvandel with its built-in
# simulated bus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DBUILD_TESTING=OFF -DORVANDEL_BENCHMARKS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "To run Orvandel on a virtual display:  xvfb-run -a build/bin/orvandel" >&2
  exit 1
fi
exec build/bin/orvandel
