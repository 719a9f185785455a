#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suites in build/,
# the same suites again under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer in build-asan/, the programs that start threads under
# ThreadSanitizer in build-tsan/, then each fuzz target briefly
# (fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's wall time, said as it ends and listed again at the end
# (tests/README.md keeps a table of them).
stages=()
stage_started=$SECONDS
stage() {
  local took=$((SECONDS - stage_started))
  stages+=("$(printf '%-24s %4d:%02d' "$1" $((took / 60)) $((took % 60)))")
  echo "== $1 took $((took / 60)) min $((took % 60)) s"
  stage_started=$SECONDS
}
trap 'printf "%s\n" "== Stages:" "${stages[@]}"' EXIT

scripts/install-deps.sh
stage "install"
# The program optimised as scripts/run.sh builds it, the benchmarks, and every
# test; the tests' own sources unoptimised, in half the time (tests/CMakeLists.txt).
scripts/build.sh build -DBUILD_TESTING=ON -DORVANDEL_BENCHMARKS=ON -DORVANDEL_UNOPTIMIZED_TEST_CODE=ON
stage "build"
ctest --test-dir build --output-on-failure --timeout 600 --no-tests=error --parallel "$(nproc)"
stage "tests"

# Any sanitizer report fails the run. The options are set while building as
# well, since discovering the tests runs the test programs. Qt is built
# without frame pointers, so only the slow unwinder gives the whole stack of
# an allocation made inside it, which the suppressions need; the test programs
# of the QtCore-only libraries switch back to the fast one (tests/CMakeLists.txt).
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# -O1, as the sanitizers advise: reports as exact, and an instrumented build
# in half the time of -O2.
sanitized_build="-O1 -g1 -DNDEBUG"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Built with clang, which compiles these sources in about half of GCC's time
# (a test source with its precompiled headers in a fifth; tests/README.md).
scripts/build.sh build-asan -DBUILD_TESTING=ON -DORVANDEL_BENCHMARKS=OFF -DORVANDEL_UNOPTIMIZED_TEST_CODE=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$sanitized_build" \
  "-DCMAKE_CXX_FLAGS=$sanitize" "-DCMAKE_EXE_LINKER_FLAGS=$sanitize" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$sanitize" "-DCMAKE_SHARED_LINKER_FLAGS=$sanitize"
stage "build-asan"
ctest --test-dir build-asan --no-tests=error --output-on-failure --timeout 900 --parallel "$(nproc)"
stage "tests under ASan/UBSan"

# The test programs that start threads under ThreadSanitizer in build-tsan/:
# the window's download, export, report and keeper, the archive's keeper, the
# statistics' passes over a long log, the command line's and the device
# component's. The others run no second thread,
# which leaves ThreadSanitizer nothing to check. Suppressions only for what
# lies inside Qt or the system libraries (tests/sanitizers/tsan.supp says why
# for each).
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
tsan="-fsanitize=thread -fno-omit-frame-pointer"
# die_after_fork=0: tests start pdftotext, sqlite3 and the programs through
# QProcess while worker threads live; the child only execs, and ThreadSanitizer
# would otherwise end the child that Qt's fork makes in such a process.
export TSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0
scripts/build.sh build-tsan -DBUILD_TESTING=ON -DORVANDEL_BENCHMARKS=OFF -DORVANDEL_THREADED_TESTS_ONLY=ON \
  -DORVANDEL_UNOPTIMIZED_TEST_CODE=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$sanitized_build" \
  "-DCMAKE_CXX_FLAGS=$tsan" "-DCMAKE_EXE_LINKER_FLAGS=$tsan" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$tsan" "-DCMAKE_SHARED_LINKER_FLAGS=$tsan"
stage "build-tsan"
ctest --test-dir build-tsan --no-tests=error --output-on-failure --timeout 900 --parallel "$(nproc)"
stage "tests under TSan"
unset TSAN_OPTIONS

# Each target for 30 seconds, as many at once as there are cores.
scripts/fuzz.sh --build
mkdir -p build-fuzz/logs
fuzz_failed=0
fuzz() {
  local target=$1 log=build-fuzz/logs/$1.log
  echo "Fuzzing $target for 30 seconds (log: $log)"
  if ! ORVANDEL_FUZZ_BUILT=1 scripts/fuzz.sh "$target" 30 >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "The fuzz target $target failed; the input is in build-fuzz/artifacts/$target/." >&2
    return 1
  fi
}
running=()
for target in $(scripts/fuzz.sh --list); do
  fuzz "$target" &
  running+=($!)
  if [ ${#running[@]} -ge "$(nproc)" ]; then
    wait "${running[0]}" || fuzz_failed=1
    running=("${running[@]:1}")
  fi
done
for pid in "${running[@]}"; do
  wait "$pid" || fuzz_failed=1
done
stage "fuzzing"
exit $fuzz_failed
