#!/usr/bin/env bash
# The project's own scripts under careless use: each says why it fails and
# none is fooled by an odd path.
#   - the layout check outside a git checkout refuses (it used to check
#     nothing, report "0 C++ files" and pass; in a terminal it waited on
#     standard input);
#   - the package maker says why when dpkg-shlibdeps fails (it used to exit
#     without a word);
#   - the package maker keeps the renderer executable when the temporary
#     folder's name holds "[", "*" or "?" (it used to ship it as 0644).
# Usage: scripts-check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/scripts-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The layout check, copied out of the checkout.
mkdir -p "$work/plain/scripts"
cp "$source_dir/scripts/check-format.sh" "$source_dir/scripts/install-deps.sh" "$work/plain/scripts/"
cp "$source_dir/.clang-format" "$work/plain/"
printf 'int x;\n' > "$work/plain/a.cpp"
status=0
out=$(cd "$work/plain" && GIT_CEILING_DIRECTORIES="$work" timeout 60 scripts/check-format.sh </dev/null 2>&1) || status=$?
if [ "$status" -eq 0 ] || ! grep -q "not a git checkout" <<<"$out"; then
  fail "check-format.sh outside a checkout: status $status, said: $out"
else
  echo "check-format.sh outside a checkout refuses: $out"
fi

# A dpkg-shlibdeps that fails, found first on the path.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "dpkg-shlibdeps: error: no dependency information found" >&2\nexit 2\n' > "$work/bin/dpkg-shlibdeps"
chmod +x "$work/bin/dpkg-shlibdeps"
status=0
out=$(PATH="$work/bin:$PATH" "$source_dir/tools/package/make-deb.sh" "$build_dir" "$work/out1" 2>&1) || status=$?
if [ "$status" -eq 0 ] || ! grep -q "dpkg-shlibdeps could not" <<<"$out" || ! grep -q "no dependency information" <<<"$out"; then
  fail "make-deb.sh with a failing dpkg-shlibdeps: status $status, said: $out"
else
  echo "make-deb.sh says why dpkg-shlibdeps failed"
fi

# A temporary folder whose name holds pattern characters.
odd="$work/tmp [x]*?"
mkdir -p "$odd"
deb=$(TMPDIR="$odd" "$source_dir/tools/package/make-deb.sh" "$build_dir" "$work/out2")
mode=$(dpkg-deb -c "$deb" | awk '$NF == "./usr/bin/palimpsester-render" { print $1 }')
if [ "$mode" != "-rwxr-xr-x" ]; then
  fail "the renderer in the package made under \"$odd\" has mode $mode"
else
  echo "the renderer stays executable under a temporary folder named \"$odd\""
fi

[ "$failures" -eq 0 ]
