#!/usr/bin/env bash
# What lilv's lv2info tells of the bundle: the effect's class (with the LV2
# core's class tree beside the bundle, as hosts have it), its version, and a
# preset for "Default" and for every factory preset of the table.
# Usage: lv2info-metadata-check.sh LV2INFO BUNDLE_FOLDER URI FACTORY_TABLE
set -euo pipefail
lv2info=$1 folder=$2 uri=$3 table=$4

info=$(LV2_PATH="$folder:/usr/lib/lv2" "$lv2info" "$uri")
ttl=$(cat "$folder"/*.lv2/palimpsester.ttl)
failed=0

grep -Eq "Class:[[:space:]]+Distortion Plugin" <<<"$info" || { echo "class: $(grep Class: <<<"$info" | head -n 1)"; failed=1; }
grep -q "lv2:minorVersion 1 ;" <<<"$ttl" && grep -q "lv2:microVersion 3 ;" <<<"$ttl" || { echo "version 1.3 missing from palimpsester.ttl"; failed=1; }

# The names under "Presets:", up to the blank line that ends the list.
presets=$(sed -n '/Presets:/,/^[[:space:]]*$/p' <<<"$info" | sed 's/^[[:space:]]*//' | grep -v '^Presets:' | grep -v '^$')
# The table's rows have as many columns as its header, which names them.
names=$(awk -F '\t' '!/^#/ && $1 == "Category" { columns = NF; next } !/^#/ && columns && NF == columns { print $2 }' "$table")
count=0
while IFS= read -r name; do
  count=$((count + 1))
  grep -qxF "$name" <<<"$presets" || { echo "preset missing: $name"; failed=1; }
done <<<"Default
$names"
[ "$count" -eq 36 ] || { echo "the table gave $count names, not 36"; failed=1; }
listed=$(wc -l <<<"$presets")
[ "$listed" -eq 36 ] || { echo "lv2info lists $listed presets, not 36"; failed=1; }

[ "$failed" -eq 0 ] && echo "class, version and all 36 presets as expected"
exit "$failed"
