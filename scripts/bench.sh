#!/usr/bin/env bash
# Builds and runs the benchmarks (Release): audio processing, many
# instances processed in turn as a host runs its tracks, restoring
# state documents (the plug-in's own and crafted ones), then opening the
# editor (in a window system on a virtual display). Arguments go to the
# processing benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh palimpsester_bench palimpsester_instances_bench palimpsester_document_bench palimpsester_editor_bench

build_dir=${PALIMPSESTER_BUILD_DIR:-build}
"$build_dir/bench/palimpsester_bench" "$@"
"$build_dir/bench/palimpsester_instances_bench"
"$build_dir/bench/palimpsester_document_bench"
xvfb-run -a "$build_dir/bench/palimpsester_editor_bench"
