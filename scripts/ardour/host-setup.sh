# Sourced by the scripts that drive Ardour headless (scripts/ardour-*.sh),
# with `root` set to the repository and `tmp_name` to a name for the
# temporary folder: checks that the bundles are built, installs Ardour and
# sox from Debian's packages when missing, finds ardour*-lua and Ardour's
# VST3 scanner, and sets up a private home in a temporary folder `$tmp`
# (removed on exit) holding copies of the bundles that Ardour then finds.
# Writes the renderer's listing of the plug-in's parameters for the Lua
# scripts (PALIMPSESTER_PARAMETERS). Sets build_dir, lv2_bundle, vst3_bundle
# (the copies), renderer, ardour_lua, ardour_major, vst3_scanner, tmp and
# started.
build_dir=${PALIMPSESTER_BUILD_DIR:-$root/build}
build_dir=$(cd "$build_dir" 2>/dev/null && pwd || echo "$build_dir")
artefacts="$build_dir/Palimpsester_artefacts/Release"
lv2_bundle="$artefacts/LV2/Palimpsester.lv2"
vst3_bundle="$artefacts/VST3/Palimpsester.vst3"
if [ ! -f "$lv2_bundle/palimpsester.so" ] || [ ! -f "$vst3_bundle/Contents/x86_64-linux/Palimpsester.so" ]; then
  echo "error: no built plug-in in $artefacts (looked for Palimpsester.lv2 and Palimpsester.vst3)." >&2
  echo "Build the LV2 and VST3 targets first (scripts/build.sh Palimpsester_LV2 Palimpsester_VST3)," >&2
  echo "or point PALIMPSESTER_BUILD_DIR at the build folder that holds them." >&2
  exit 2
fi
renderer="$build_dir/tools/render/palimpsester-render"
[ -x "$renderer" ] || { echo "error: $renderer is missing: build palimpsester-render first (it lists the parameters)" >&2; exit 2; }

# --- Ardour and sox, from Debian's packages when missing ----------------------
missing=()
for p in ardour sox; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing ${missing[*]}..."
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

ardour_lua=""
for candidate in ardour7-lua ardour8-lua ardour-lua; do
  if command -v "$candidate" >/dev/null; then ardour_lua=$(command -v "$candidate"); break; fi
done
[ -n "$ardour_lua" ] || { echo "error: the ardour package installed no ardour*-lua interpreter" >&2; exit 2; }
ardour_major=$(basename "$ardour_lua" | sed -n 's/^ardour\([0-9]*\)-lua$/\1/p')
vst3_scanner=$(ls /usr/lib/ardour"${ardour_major}"/ardour-vst3-scanner 2>/dev/null | head -n 1 || true)
[ -n "$vst3_scanner" ] || { echo "error: no ardour-vst3-scanner beside $ardour_lua" >&2; exit 2; }

started=$(date +%s)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/${tmp_name}.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# --- A private home for Ardour and the plug-in ---------------------------------
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data"
export PALIMPSESTER_DATA_ROOT="$tmp/plugin-data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$PALIMPSESTER_DATA_ROOT"

# The parameters, from the plug-in's own table (scripts/ardour/parameters.lua).
export PALIMPSESTER_PARAMETERS="$tmp/parameters.tsv"
"$renderer" --list-parameters --format tsv >"$PALIMPSESTER_PARAMETERS"

# The bundles are copied first, so that a rebuild while this runs cannot
# change the plug-in between two exports. LV2: a folder holding only this
# bundle, so that the build is what Ardour loads even when a copy of the
# plug-in is installed elsewhere. VST3: Ardour looks in VST3_PATH, and lists a
# VST3 plug-in only once its scanner has written the plug-in's cache file, as
# the GUI does on a plug-in scan.
mkdir -p "$tmp/lv2" "$tmp/vst3"
cp -R "$lv2_bundle" "$tmp/lv2/"
cp -R "$vst3_bundle" "$tmp/vst3/"
# Ardour takes the scanner's cache file only when it is newer than the module.
find "$tmp/vst3" -exec touch -d '1 minute ago' {} +
lv2_bundle="$tmp/lv2/$(basename "$lv2_bundle")"
vst3_bundle="$tmp/vst3/$(basename "$vst3_bundle")"
export LV2_PATH="$tmp/lv2" VST3_PATH="$tmp/vst3"
if ! LD_LIBRARY_PATH="$(dirname "$vst3_scanner")" "$vst3_scanner" -q "$vst3_bundle" >"$tmp/vst3-scan.log" 2>&1; then
  echo "error: ardour-vst3-scanner failed on $vst3_bundle:" >&2
  cat "$tmp/vst3-scan.log" >&2
  exit 1
fi
