#!/usr/bin/env bash
# Proves in a real host, headless, that the factory presets are in the host's
# own preset list: Ardour (its Lua interpreter on the Dummy backend) inserts
# the LV2 and the VST3 build into a new session, each in a process of its
# own, looks up "Default" and all 35 factory presets by name in the list it
# offers for the plug-in, and loads "Funboi", "Black saint" and "Default"
# from it. After each load Ardour's own controls of the plug-in must show
# exactly the preset's values (the factory table's; the defaults that
# palimpsester-render lists): the LV2's control ports and the VST3's
# parameters. Prints a table; exits non-zero when a preset is missing or a
# value differs.
#
# Uses the bundles and the renderer already built in build/ (or in
# $PALIMPSESTER_BUILD_DIR); installs Ardour from Debian when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lua_dir="$root/scripts/ardour"

tmp_name=ardour-presets
# shellcheck source=ardour/host-setup.sh
source "$lua_dir/host-setup.sh"

# --- What the list must hold, and the values each preset gives ------------------
# The factory table's rows have as many columns as its header, which names
# each column's parameter; a choice's value is its index among the choices
# the parameter listing gives (PALIMPSESTER_PARAMETERS, from host-setup.sh).
table="$root/resources/factory_presets.tsv"
names="$tmp/names.txt"
expected="$tmp/expected"
mkdir -p "$expected"
{
  echo Default
  awk -F '\t' '!/^#/ && $1 == "Category" { columns = NF; next } !/^#/ && columns && NF == columns { print $2 }' "$table"
} >"$names"
awk -F '\t' -v dir="$expected" '
  FNR == NR { if (FNR > 1) { n = split ($9, c, ","); for (k = 1; k <= n; ++k) choice[$1, c[k]] = k - 1 } next }
  /^#/ { next }
  $1 == "Category" { columns = NF; for (i = 3; i <= NF; ++i) id[i] = $i; next }
  columns && NF == columns {
    file = dir "/" $2
    for (i = 3; i <= NF; ++i) printf "%s=%s\n", id[i], ((id[i], $i) in choice ? choice[id[i], $i] : $i) > file
    close (file)
  }
' "$PALIMPSESTER_PARAMETERS" "$table"
awk -F '\t' 'NR > 1 { printf "%s=%s\n", $1, $6 }' "$PALIMPSESTER_PARAMETERS" >"$expected/Default"

# Compares "ID=value" lines with the expected ones; prints what differs.
compare_values() {
  local want=$1 got=$2
  awk -F '=' 'NR == FNR { want[$1] = $2; next } { got[$1] = $2 }
    END { bad = 0
          for (id in want) if (!(id in got) || (got[id] - want[id])^2 > 1e-4) { printf " %s=%s (want %s)", id, (id in got) ? got[id] : "missing", want[id]; bad = 1 }
          exit bad }' "$want" "$got"
}

loads=("Funboi" "Black saint" "Default")
problems=0
echo "Checking the preset lists with $(basename "$ardour_lua")..."
for format in lv2 vst3; do
  log="$tmp/$format.log"
  status=0
  for attempt in 1 2; do
    rm -rf "$tmp/session-$format"
    status=0
    ("$ardour_lua" "$lua_dir/presets.lua" "$tmp/session-$format" "$format" "$names" "$vst3_bundle" \
       "${loads[@]}"; exit $?) >"$log" 2>&1 || status=$?
    grep -q "^loaded: ${loads[-1]}" "$log" && break
    echo "warning: $format: attempt $attempt failed with status $status; the end of its log:" >&2
    tail -n 5 "$log" | sed 's/^/    /' >&2
  done

  listed=$(grep -c '^listed: ' "$log" || true)
  echo "$format: Ardour lists $listed of the $(wc -l <"$names") presets by name"
  grep '^missing: ' "$log" | sed 's/^/  /' && problems=$((problems + 1))
  [ "$listed" -eq "$(wc -l <"$names")" ] || problems=$((problems + 1))

  for preset in "${loads[@]}"; do
    got="$tmp/$format-$preset.values"
    awk -v p="$preset" '$0 == "loaded: " p { on = 1; next } /^loaded: / { on = 0 } on && /^value: / { sub (/^value: /, ""); print }' "$log" >"$got"
    if differences=$(compare_values "$expected/$preset" "$got"); then
      echo "  loaded \"$preset\": all 11 values as the preset has them"
    else
      echo "  loaded \"$preset\": DIFFERS:$differences"
      problems=$((problems + 1))
    fi
  done
done

elapsed=$(( $(date +%s) - started ))
if [ "$problems" -ne 0 ]; then
  echo "FAILED: $problems check(s) failed (${elapsed} s)."
  exit 1
fi
echo "Both formats list every preset in Ardour, and load them with their values (${elapsed} s)."
