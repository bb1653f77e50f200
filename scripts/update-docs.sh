#!/usr/bin/env bash
# Regenerates the pictures the README shows, into docs/:
#   docs/toolkit.png      every widget of the toolkit
#   docs/editor.png       the editor with the factory preset "Funboi" loaded
#   docs/editor@2x.png    the same at a display scale of 2
#   docs/spectrogram-*.png a generated test sound before and after
#                          palimpsester-render with three factory presets
# They are drawn by the real code (palimpsester-gallery) in a window on a
# virtual display (Xvfb). The data folder is a temporary one, so that your
# own presets stay out of the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh palimpsester-gallery palimpsester-render

build_dir=${PALIMPSESTER_BUILD_DIR:-build}
gallery="$build_dir/tools/gallery/palimpsester-gallery"
data_root=$(mktemp -d)
trap 'rm -rf "$data_root"' EXIT
export PALIMPSESTER_DATA_ROOT="$data_root"

mkdir -p docs
xvfb-run -a "$gallery" --png docs/toolkit.png
xvfb-run -a "$gallery" --editor Funboi --png docs/editor.png
xvfb-run -a "$gallery" --editor Funboi --scale 2 --png docs/editor@2x.png

# The test sound: a rising sweep, a decaying chord and a noise burst, made by
# sox from nothing, 4 s at 48 kHz; then the same through three presets.
render="$build_dir/tools/render/palimpsester-render"
sound="$data_root/test-sound.wav"
sox -n -r 48000 -c 1 -b 24 "$data_root/sweep.wav" synth 1.5 sine 100-8000 vol 0.4
sox -n -r 48000 -c 1 -b 24 "$data_root/chord.wav" synth 1.5 pluck 220 pluck 330 pluck 440 vol 0.5 fade 0 1.5 1.2
sox -n -r 48000 -c 1 -b 24 "$data_root/noise.wav" synth 1 pinknoise vol 0.25 fade 0.01 1 0.5
sox "$data_root/sweep.wav" "$data_root/chord.wav" "$data_root/noise.wav" "$sound"

spectrogram() { # input, output picture, title, comment
  sox "$1" -n spectrogram -x 600 -y 257 -z 90 -t "$3" -c "$4" -o "$2"
}

spectrogram "$sound" docs/spectrogram-dry.png "Test sound (dry)" "generated with sox"
for preset in "Hooked on telephonics" "Bell de sure" "Black saint"; do
  name=$(echo "$preset" | tr 'A-Z ' 'a-z-')
  "$render" "$sound" -o "$data_root/$name.wav" --preset "$preset" --quiet --overwrite
  spectrogram "$data_root/$name.wav" "docs/spectrogram-$name.png" "Through \"$preset\"" "palimpsester-render --preset \"$preset\""
done
