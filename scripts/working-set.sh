#!/usr/bin/env bash
# Counts what one instance touches in a host block: runs
# palimpsester_working_set_probe under valgrind's lackey, which traces every
# load and store, and prints per setting and buffer the 64-byte lines of data
# that one instance's block read and wrote; those that a second instance's
# block touched beyond the first's (what every further instance a host runs
# in turn brings into the cache); and those the second's block touched that
# its own block of the round before had not (what comes from further away
# than a cache holding one round of all instances). Both are sorted by the
# size of the instance's allocation they lie in. Settings: the defaults and
# the worst case in series; buffers of 64 and 512 samples. Takes a few
# minutes.
#
# Builds the probe in build/ (or $PALIMPSESTER_BUILD_DIR) when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PALIMPSESTER_BUILD_DIR:-$root/build}
probe="$build_dir/bench/palimpsester_working_set_probe"
[ -x "$probe" ] || "$root/scripts/build.sh" palimpsester_working_set_probe
command -v valgrind >/dev/null || { echo "error: valgrind is missing (apt-get install valgrind)" >&2; exit 2; }

for setting in defaults worstSeries; do
  for buffer in 64 512; do
    echo "== $setting, buffer $buffer"
    # The trace goes through a pipe: a whole run's trace would take
    # gigabytes on disk. The probe's own output goes to stderr.
    allocations=$(mktemp)
    valgrind --tool=lackey --trace-mem=yes --log-fd=9 "$probe" "$setting" "$buffer" "$allocations" 9>&1 1>&2 |
      python3 "$root/scripts/working-set-count.py" "$allocations"
    rm -f "$allocations"
  done
done
