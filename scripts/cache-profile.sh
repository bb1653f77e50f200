#!/usr/bin/env bash
# Cache counters for many instances, where the machine gives none of its own
# (a virtual machine without perf's hardware events): runs
# palimpsester_instances_bench under valgrind's callgrind with its cache
# simulation, a 48 kB first-level data cache and a 2 MB last level, as on
# the development machine's cores, counting only the instances' processing.
# Prints per setting and instance count (1 and 64, buffers of 64) the misses
# of either level per 1000 instructions. The run of 64 counts its slices of
# the first instance alone too (about a fifth of the work), as the benchmark
# takes turns. Takes a few minutes.
#
#   scripts/cache-profile.sh [SETTING ...]   (default: defaults worstSeries)
#
# Builds the benchmark in build/ (or $PALIMPSESTER_BUILD_DIR) when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PALIMPSESTER_BUILD_DIR:-$root/build}
bench="$build_dir/bench/palimpsester_instances_bench"
[ -x "$bench" ] || "$root/scripts/build.sh" palimpsester_instances_bench
command -v valgrind >/dev/null || { echo "error: valgrind is missing (apt-get install valgrind)" >&2; exit 2; }

settings=("$@")
[ ${#settings[@]} -gt 0 ] || settings=(defaults worstSeries)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-12s %9s %22s %22s\n' setting instances "first-level misses/kI" "last-level misses/kI"
for setting in "${settings[@]}"; do
  for instances in 1 64; do
    if ! valgrind --tool=callgrind --cache-sim=yes --D1=49152,12,64 --LL=2097152,16,64 \
      --toggle-collect='*secondsPerInstanceBlock*' --callgrind-out-file="$work/out" \
      "$bench" --benchmark_filter="instances_$setting/instances:$instances/buffer:64/" >"$work/log" 2>&1; then
      echo "error: the run of $setting with $instances instances failed; the end of its log:" >&2
      tail -n 6 "$work/log" >&2
      exit 1
    fi
    # callgrind's summary: "I   refs:  218,873,935", "D1  misses: ...", "LLd misses: ...".
    awk -v setting="$setting" -v instances="$instances" '
      { gsub(/,/, "") }
      /I   refs:/ { ir = $NF }
      /D1  misses:/ { d1 = $4 }
      /LLd misses:/ { ll = $4 }
      END {
        if (ir == 0) { print "error: no instructions counted" > "/dev/stderr"; exit 1 }
        printf "%-12s %9d %22.2f %22.2f\n", setting, instances, 1000 * d1 / ir, 1000 * ll / ir
      }' "$work/log"
  done
done
