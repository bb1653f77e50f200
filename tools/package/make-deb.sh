#!/usr/bin/env bash
# Makes the Debian package from a finished Release build:
#   tools/package/make-deb.sh BUILD_DIR OUT_DIR
# writes OUT_DIR/palimpsester_<version>_<arch>.deb, holding
#   /usr/lib/vst3/Palimpsester.vst3        the VST3 bundle
#   /usr/lib/lv2/Palimpsester.lv2          the LV2 bundle, with its presets
#   /usr/bin/palimpsester-render           the offline renderer
#   /usr/share/doc/palimpsester/           the user guide, changelog, copyright
#   /usr/share/man/man1/                   the renderer's manual page
# Its dependencies are those dpkg-shlibdeps finds for the binaries; the X11
# libraries that the editor's window loads at run time are recommended.
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
build_dir=$(cd "$1" && pwd) || { echo "error: no build folder $1" >&2; exit 2; }
mkdir -p "$2" || { echo "error: cannot make the output folder $2" >&2; exit 2; }
out_dir=$(cd "$2" && pwd)

artefacts="$build_dir/Palimpsester_artefacts/Release"
renderer="$build_dir/tools/render/palimpsester-render"
for needed in "$artefacts/VST3/Palimpsester.vst3" "$artefacts/LV2/Palimpsester.lv2/manifest.ttl" "$renderer"; do
  [ -e "$needed" ] || { echo "error: $needed is missing: build the VST3, LV2 and renderer targets first" >&2; exit 2; }
done

version=$(sed -n 's/^project(Palimpsester VERSION \([0-9.]*\).*/\1/p' "$root_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || { echo "error: no version in CMakeLists.txt's project()" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/palimpsester-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
pkg="$work/root"
doc="$pkg/usr/share/doc/palimpsester"
mkdir -p "$pkg/usr/lib/vst3" "$pkg/usr/lib/lv2" "$pkg/usr/bin" "$doc" "$pkg/DEBIAN"

cp -R "$artefacts/VST3/Palimpsester.vst3" "$pkg/usr/lib/vst3/"
cp -R "$artefacts/LV2/Palimpsester.lv2" "$pkg/usr/lib/lv2/"
install -m 755 "$renderer" "$pkg/usr/bin/palimpsester-render"
install -m 644 "$root_dir/resources/guide/UserGuide.html" "$doc/UserGuide.html"

# The renderer's manual page is its own --help text.
man="$pkg/usr/share/man/man1"
mkdir -p "$man"
{
  printf '.TH PALIMPSESTER-RENDER 1 "" "Palimpsester %s" "User Commands"\n' "$version"
  printf '.SH NAME\npalimpsester-render \\- runs audio files through Palimpsester, offline\n'
  printf '.SH DESCRIPTION\n.nf\n'
  PALIMPSESTER_DATA_ROOT="$work/help-data" "$renderer" --help | sed 's/\\/\\e/g; s/^[.'"'"']/\\\&&/'
  printf '.fi\n'
} | gzip -9n > "$man/palimpsester-render.1.gz"

# Shipped binaries carry no debugging symbols.
find "$pkg/usr" -type f -name '*.so' -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
strip --remove-section=.comment --remove-section=.note "$pkg/usr/bin/palimpsester-render"
# Paths relative to the package root: a temporary folder whose name holds
# "[", "*" or "?" would otherwise be read as a pattern by find's -path.
(cd "$pkg" && find usr -type d -exec chmod 755 {} + && find usr -type f ! -path 'usr/bin/*' -exec chmod 644 {} +)

# The changelog and the copyright file, as Debian's policy asks for them.
date_r=$(date -R -d "@$(git -C "$root_dir" log -1 --format=%ct 2>/dev/null || date +%s)")
printf 'palimpsester (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Quillmark <support@quillmark.example>  %s\n' \
  "$version" "$version" "$date_r" | gzip -9n > "$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"
{
  cat <<'COPYRIGHT'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Palimpsester
Upstream-Contact: Quillmark <support@quillmark.example>

Files: *
Copyright: Quillmark
License: other
 The maker's own code, factory presets and user guide. The plug-in is built
 on the JUCE framework and the VST3 SDK as Debian packages them
 (juce-modules-source), under the GNU General Public License version 3; on
 Debian systems its text is in /usr/share/common-licenses/GPL-3.

Files: fonts/SourceCodePro-Bold.ttf
Copyright: 2010-2020 Adobe (http://www.adobe.com/), with Reserved Font Name 'Source'.
License: OFL-1.1
 Embedded in the plug-in, unmodified. Full text:
COPYRIGHT
  sed 's/^$/./; s/^/ /' "$root_dir/resources/fonts/SourceCodePro-LICENSE.md"
  printf '\nFiles: fonts/CourierPrime-Bold.ttf\nCopyright: The Courier Prime Project Authors\nLicense: OFL-1.1\n Embedded in the plug-in, unmodified. Full text:\n'
  sed 's/^$/./; s/^/ /' "$root_dir/resources/fonts/CourierPrime-OFL.txt"
  printf '\nFiles: icons/*.svg\nCopyright: Pictogrammers\nLicense: Apache-2.0\n The five icons, embedded in the plug-in. On Debian systems the licence\n text is in /usr/share/common-licenses/Apache-2.0. The icon group'"'"'s note:\n'
  sed 's/^$/./; s/^/ /' "$root_dir/resources/icons/LICENSE"
} > "$doc/copyright"
chmod 644 "$doc/copyright"

# Dependencies of the binaries (dpkg-shlibdeps reads a source package's
# control file, so it runs in a stand-in one).
mkdir -p "$work/src/debian"
printf 'Source: palimpsester\n\nPackage: palimpsester\nArchitecture: any\n' > "$work/src/debian/control"
if ! shlibdeps=$(cd "$work/src" && dpkg-shlibdeps -O \
  "$pkg/usr/bin/palimpsester-render" \
  "$pkg/usr/lib/lv2/Palimpsester.lv2/palimpsester.so" \
  "$pkg/usr/lib/vst3/Palimpsester.vst3/Contents/$(uname -m)-linux/Palimpsester.so" 2>"$work/shlibdeps.log"); then
  echo "error: dpkg-shlibdeps could not find the binaries' dependencies:" >&2
  sed 's/^/  /' "$work/shlibdeps.log" >&2
  exit 1
fi
depends=$(printf '%s\n' "$shlibdeps" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "error: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_size=$(du -sk "$pkg/usr" | cut -f1)
cat > "$pkg/DEBIAN/control" <<CONTROL
Package: palimpsester
Version: $version
Architecture: $arch
Maintainer: Quillmark <support@quillmark.example>
Installed-Size: $installed_size
Depends: $depends
Recommends: libx11-6, libxext6, libxrandr2, libxcursor1, libxinerama1
Section: sound
Priority: optional
Homepage: https://quillmark.example
Description: three-stage glitch audio effect (VST3, LV2, offline renderer)
 Palimpsester resamples audio onto segments of a few microseconds, mirrors
 groups of them by a mix amount, resamples back and passes a tone shelf;
 three such stages run in series or in parallel.
 .
 This package holds the VST3 plug-in, the LV2 plug-in with its 35 factory
 presets, and palimpsester-render, which renders audio files offline.
CONTROL
(cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$pkg/DEBIAN/md5sums"
chmod 644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"

deb="$out_dir/palimpsester_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null
echo "$deb"
