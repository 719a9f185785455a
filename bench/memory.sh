#!/usr/bin/env bash
# Peak memory kept per shown sample, and what the simulated device component
# holds for a declared log of 10,000,000 generated samples. Each figure is the
# median of three runs of orvandel_bench_memory.
#
#   bench/memory.sh [build-folder]      (default: build in the source tree)
set -euo pipefail
if [ $# -gt 0 ]; then
  build_dir=$(realpath "$1")
fi
cd "$(dirname "$0")/.."
build_dir=${build_dir:-$PWD/build}
program="$build_dir/bin/orvandel_bench_memory"
if [ ! -x "$program" ]; then
  echo "No $program; build the target orvandel_bench_memory first." >&2
  exit 1
fi

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime_dir"

# median FIELD ARGS...: the median over three runs of the field's kB value.
median() {
  local field=$1
  shift
  for _ in 1 2 3; do
    "$program" "$@" 2>/dev/null | awk -v f="$field" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }'
  done | sort -n | sed -n 2p
}

# Bytes per sample against the run without a log, and against the row above:
# the second leaves out what any shown log costs once (glyphs, paint buffers).
echo "| samples shown | peak RSS | without a log | bytes per sample | bytes per added sample |"
echo "|---:|---:|---:|---:|---:|"
base=$(median VmHWM_kB shown 0)
previous_n=0
previous_peak=$base
for n in 2048 65536 1048576; do
  peak=$(median VmHWM_kB shown "$n")
  awk -v n="$n" -v p="$peak" -v b="$base" -v pn="$previous_n" -v pp="$previous_peak" \
    'BEGIN { printf "| %d | %d kB | %d kB | %.1f | %.1f |\n", n, p, b, (p - b) * 1024 / n, (p - pp) * 1024 / (n - pn) }'
  previous_n=$n
  previous_peak=$peak
done

echo
echo "| bus description | samples declared | RSS after getSize | difference |"
echo "|---|---:|---:|---:|"
small=$(median VmRSS_kB devicesim devicesim/examples/three-samples.json)
large=$(median VmRSS_kB devicesim devicesim/examples/ten-million-samples.json)
echo "| three-samples.json | 3 | $small kB | |"
echo "| ten-million-samples.json | 10000000 | $large kB | $((large - small)) kB |"
