#!/usr/bin/env bash
# The sanitizer and fuzzing runs, each in a build folder of its own:
#   build-asan  clang with AddressSanitizer and UndefinedBehaviorSanitizer:
#               the unit, GUI, host, LV2 and renderer tests, and the fuzz
#               targets, each fuzzed for a bounded time from its committed
#               seed corpus
#   build-tsan  ThreadSanitizer: the concurrency tests
# Only what each run needs is built. Usage: scripts/sanitize.sh [seconds per fuzz target]
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${1:-${PALIMPSESTER_FUZZ_SECONDS:-60}}
jobs=${PALIMPSESTER_JOBS:-$(nproc)}

scripts/install-deps.sh --sanitizers

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

configure() {
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" "${generator[@]}" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DPALIMPSESTER_BUILD_BENCHMARKS=OFF "$@"
  fi
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1}

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
configure build-asan -DPALIMPSESTER_SANITIZER=address -DPALIMPSESTER_FUZZERS=ON
cmake --build build-asan --parallel "$jobs" --target \
  palimpsester_unit_tests palimpsester_host_tests palimpsester_concurrency_tests palimpsester_own_lv2_tests \
  palimpsester_gui_tests palimpsester_pointer_tests palimpsester-gallery palimpsester_render_tests palimpsester-render \
  palimpsester_fuzz_StateDocument palimpsester_fuzz_PresetFile palimpsester_fuzz_FactoryTable
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

echo "== Fuzzing, ${fuzz_seconds} s per target"
for target in StateDocument PresetFile FactoryTable; do
  seeds=tests/fuzz/corpus/$target
  found=$(mktemp -d)
  # State documents come from outside at up to a megabyte (the crafted seeds
  # that once crashed or froze the reader are that large).
  max_len=8192
  [ "$target" = StateDocument ] && max_len=1048576
  # New inputs go to a temporary folder; the committed seeds stay as they are.
  # An input that takes longer than the timeout counts as a freeze; how fast
  # a restore is, the document benchmark measures.
  log=build-asan/fuzz-$target.log
  status=0
  build-asan/tests/palimpsester_fuzz_$target "$found" "$seeds" \
    -max_total_time="$fuzz_seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=30 \
    -artifact_prefix="build-asan/fuzz-$target-" -print_final_stats=1 >"$log" 2>&1 || status=$?
  rm -rf "$found"
  if [ "$status" -ne 0 ]; then
    # The report, from the first line that names the fault on.
    sed -n '/ERROR\|property broken\|runtime error\|deadly signal\|timeout/,$p' "$log" | head -n 120
    echo "fuzz target $target failed (exit $status); the input is under build-asan/fuzz-$target-*" >&2
    exit "$status"
  fi
  tail -n 6 "$log"
done

echo "== ThreadSanitizer"
configure build-tsan -DPALIMPSESTER_SANITIZER=thread
cmake --build build-tsan --parallel "$jobs" --target palimpsester_concurrency_tests
ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -R Concurrency
