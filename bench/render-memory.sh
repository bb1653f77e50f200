#!/usr/bin/env bash
# The offline renderer's peak memory and speed on long files: a 10-minute
# stereo 48 kHz file and an hour-long stereo 96 kHz one (24-bit pink noise,
# made with sox; about 2.2 GB of disk in the system's temporary folder while
# it runs). Usage: bench/render-memory.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-${PALIMPSESTER_BUILD_DIR:-build}}
render="$build_dir/tools/render/palimpsester-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PALIMPSESTER_DATA_ROOT="$work/data/"

for take in "600 48000 ten-minutes" "3600 96000 one-hour"; do
  set -- $take
  sox -n -r "$2" -c 2 -b 24 "$work/$3.wav" synth "$1" pinknoise vol 0.3
  /usr/bin/time -f "$3 ($1 s at $2 Hz): peak resident memory %M KiB, %e s wall" \
    "$render" "$work/$3.wav" -o "$work/$3-out.wav" --preset "Black saint" -q
  rm -f "$work/$3.wav" "$work/$3-out.wav"
done
