#!/usr/bin/env bash
# Regenerates the pictures the README shows, into docs/:
#   docs/toolkit.png      every widget of the toolkit
#   docs/editor.png       the editor with the factory preset "Funboi" loaded
#   docs/editor@2x.png    the same at a display scale of 2
# They are drawn by the real code (palimpsester-gallery) in a window on a
# virtual display (Xvfb). The data folder is a temporary one, so that your
# own presets stay out of the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh palimpsester-gallery

build_dir=${PALIMPSESTER_BUILD_DIR:-build}
gallery="$build_dir/tools/gallery/palimpsester-gallery"
data_root=$(mktemp -d)
trap 'rm -rf "$data_root"' EXIT
export PALIMPSESTER_DATA_ROOT="$data_root"

mkdir -p docs
xvfb-run -a "$gallery" --png docs/toolkit.png
xvfb-run -a "$gallery" --editor Funboi --png docs/editor.png
xvfb-run -a "$gallery" --editor Funboi --scale 2 --png docs/editor@2x.png
