#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs one of
# them for a given number of seconds, starting from its seed corpus in
# fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/<target>/, and an
# input that fails to build-fuzz/artifacts/<target>/ (see fuzz/README.md).
#
#   scripts/fuzz.sh <target> <seconds> [libFuzzer options...]
#   scripts/fuzz.sh --list
#   scripts/fuzz.sh --build      (every target, so that runs can go side by side)
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(millistext answers placement busdescription machinecsv archivefile)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

build_dir=build-fuzz
build() {
  if [ ! -f "$build_dir/build.ninja" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DORVANDEL_FUZZ=ON -DBUILD_TESTING=OFF -DORVANDEL_BENCHMARKS=OFF >/dev/null
  fi
  cmake --build "$build_dir" --parallel "$(nproc)" --target "$@"
}
if [ "${1:-}" = "--build" ]; then
  build "${targets[@]/#/fuzz_}"
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 <target> <seconds> [libFuzzer options...]   (targets: ${targets[*]})" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [[ ! " ${targets[*]} " =~ " ${target} " ]]; then
  echo "unknown fuzz target: $target (targets: ${targets[*]})" >&2
  exit 2
fi

# Runs side by side (scripts/test.sh) find their target built already: two
# builds in one folder at once would spoil its records.
if [ -z "${ORVANDEL_FUZZ_BUILT:-}" ]; then
  build "fuzz_$target"
fi

export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The device component's description parser and the answers are plain
# QtCore code; no display is needed.
export QT_QPA_PLATFORM=offscreen

found="$build_dir/corpus/$target"
artifacts="$build_dir/artifacts/$target"
mkdir -p "$found" "$artifacts"
dict=()
if [ -f "fuzz/$target.dict" ]; then
  dict=(-dict="fuzz/$target.dict")
fi
# The archive's reader must never take memory from a length a file claims:
# its target runs with a limit no forged length fits in.
# The sanitizer's quarantine of freed memory (256 MB by default) is held
# small there, so the limit measures the reader.
case $target in
  archivefile)
    rss_limit_mb=512
    ASAN_OPTIONS=$ASAN_OPTIONS:quarantine_size_mb=32
    ;;
  *) rss_limit_mb=2048 ;;
esac
exec "$build_dir/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss_limit_mb" \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "$@" "$found" "fuzz/corpus/$target"
