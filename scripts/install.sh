#!/usr/bin/env bash
# The main job: installs the dependencies, builds the plug-in in Release,
# installs the VST3 bundle into ~/.vst3, the LV2 bundle into ~/.lv2 and the
# offline renderer into ~/.local/bin, and proves that the installed bundles
# load and process audio in a real host and that the renderer renders.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh Palimpsester_VST3 Palimpsester_LV2 Palimpsester_Standalone palimpsester-probe palimpsester-render

build_dir=${PALIMPSESTER_BUILD_DIR:-build}
artefacts="$build_dir/Palimpsester_artefacts/Release"

install_bundle() {
  local bundle=$1 target_dir=$2
  mkdir -p "$target_dir"
  rm -rf "${target_dir:?}/$(basename "$bundle")"
  cp -R "$bundle" "$target_dir/"
  echo "Installed $(basename "$bundle") into $target_dir"
}

install_bundle "$artefacts/VST3/Palimpsester.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Palimpsester.lv2" "$HOME/.lv2"
echo "Standalone application: $artefacts/Standalone/Palimpsester"

mkdir -p "$HOME/.local/bin"
install -m 755 "$build_dir/tools/render/palimpsester-render" "$HOME/.local/bin/palimpsester-render"
echo "Installed palimpsester-render into $HOME/.local/bin"

# The probe's instances keep their data folder in a temporary folder, so that
# proving the installation leaves nothing in the user's folders.
probe_data=$(mktemp -d)
trap 'rm -rf "$probe_data"' EXIT
PALIMPSESTER_DATA_ROOT="$probe_data" "$build_dir/tools/probe/palimpsester-probe"

# The renderer, as installed: one second of a chord through a factory preset.
render_demo="$probe_data/demo"
mkdir -p "$render_demo"
sox -n -r 48000 -c 2 -b 24 "$render_demo/chord.wav" synth 1 sine 220 sine 277 sine 330 vol 0.3
PALIMPSESTER_DATA_ROOT="$probe_data" "$HOME/.local/bin/palimpsester-render" "$render_demo/chord.wav" \
  -o "$render_demo/chord-funboi.wav" --preset Funboi --quiet
