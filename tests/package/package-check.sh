#!/usr/bin/env bash
# The Debian package as a user gets it: made from the build, unpacked into a
# temporary root (dpkg-deb -x), both formats loaded from there through JUCE's
# hosting (the probe) and through lilv (lv2info, with the presets), the
# renderer run from there on a short chord, and lintian without errors.
# Usage: package-check.sh BUILD_DIR PROBE LV2INFO URI FACTORY_TABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$1 probe=$2 lv2info=$3 uri=$4 table=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
export PALIMPSESTER_DATA_ROOT="$work/data/"

deb=$("$here/../../tools/package/make-deb.sh" "$build_dir" "$work/out")
echo "made $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"
root="$work/root"

for path in usr/lib/vst3/Palimpsester.vst3/Contents/x86_64-linux/Palimpsester.so usr/lib/lv2/Palimpsester.lv2/manifest.ttl \
            usr/bin/palimpsester-render usr/share/doc/palimpsester/copyright usr/share/doc/palimpsester/UserGuide.html; do
  [ -e "$root/$path" ] || { echo "missing from the package: /$path"; exit 1; }
done

"$probe" --vst3 "$root/usr/lib/vst3/Palimpsester.vst3" --lv2 "$root/usr/lib/lv2"
"$here/../lv2/lv2info-metadata-check.sh" "$lv2info" "$root/usr/lib/lv2" "$uri" "$table"

sox -V1 -n -r 48000 -c 2 -b 24 "$work/chord.wav" synth 1 sine 220 sine 277 sine 330 vol 0.3
"$root/usr/bin/palimpsester-render" "$work/chord.wav" -o "$work/chord-funboi.wav" --preset Funboi --quiet
[ "$(soxi -s "$work/chord-funboi.wav")" = 48000 ] || { echo "the renderer wrote no second of audio"; exit 1; }
echo "the packaged renderer rendered 1 s through Funboi"

lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian reports errors"; exit 1; }
echo "lintian: no errors"
