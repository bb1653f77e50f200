#!/usr/bin/env bash
# Builds the Debian package: installs what building needs, builds the VST3,
# the LV2 and the renderer in Release, and writes
# dist/palimpsester_<version>_<arch>.deb (tools/package/make-deb.sh says what
# goes where). Install it with: sudo apt install ./dist/palimpsester_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh Palimpsester_VST3 Palimpsester_LV2 palimpsester-render

build_dir=${PALIMPSESTER_BUILD_DIR:-build}
deb=$(tools/package/make-deb.sh "$build_dir" dist)
echo "Package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Installed-Size\):/  \1:/p'
