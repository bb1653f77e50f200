#!/usr/bin/env bash
# Reopens, with the LV2 build, an Ardour session saved with version 1.1.3's
# LV2 build (tests/fixtures/ardour-session-1.1.3: the factory preset "Funboi"
# loaded from Ardour's preset list). The plug-in must hold the preset's
# values (read from the state Ardour saves again, by palimpsester-probe
# --state); what Ardour's generic controls show is printed too: that old
# build had no control ports, so the session holds no values for them.
#
# Uses the bundles, the probe and the renderer already built in build/ (or
# in $PALIMPSESTER_BUILD_DIR); installs Ardour from Debian when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lua_dir="$root/scripts/ardour"

tmp_name=ardour-old-session
# shellcheck source=ardour/host-setup.sh
source "$lua_dir/host-setup.sh"

probe="$build_dir/tools/probe/palimpsester-probe"
[ -x "$probe" ] || { echo "error: $probe is missing: build palimpsester-probe first" >&2; exit 2; }

session="$tmp/session"
cp -R "$root/tests/fixtures/ardour-session-1.1.3" "$session"
log="$tmp/reopen.log"
"$ardour_lua" "$lua_dir/reopen.lua" "$session" palimpsester-1.1.3 >"$log" 2>&1 || {
  echo "error: ardour7-lua could not reopen the session; the end of its log:" >&2
  tail -n 5 "$log" | sed 's/^/  /' >&2
  exit 1
}

echo "Ardour's generic controls after reopening:"
sed -n 's/^control: /  /p' "$log"

state=$(sed -n 's/^state: //p' "$log")
echo "The plug-in's values (its state, saved again):"
"$probe" --state "$state/state.ttl" | sed 's/^/  /'

# Funboi's values, from the factory table, against the state's.
expected=$(awk -F '\t' '!/^#/ && $1 == "Category" { for (i = 3; i <= NF; ++i) id[i] = $i; next }
                        !/^#/ && $2 == "Funboi" { for (i = 3; i <= NF; ++i) print id[i] "=" $i }' "$root/resources/factory_presets.tsv")
got=$("$probe" --state "$state/state.ttl")
failed=0
while IFS='=' read -r id value; do
  line=$(grep -F "$id=" <<<"$got" | head -n 1 || true)
  have=${line#*=}
  [ -n "$line" ] || { echo "FAILED: $id is missing from the state"; failed=1; continue; }
  if [[ "$value" =~ ^[0-9.]+$ ]]; then
    awk -v a="$have" -v b="$value" 'BEGIN { d = a - b; exit !(d < 0.001 && d > -0.001) }' || { echo "FAILED: $id=$have, Funboi has $value"; failed=1; }
  fi
done <<<"$expected"

[ "$failed" -eq 0 ] && echo "The session of version 1.1.3 reopens with Funboi's values in the plug-in."
exit "$failed"
