#!/usr/bin/env bash
# Proves that palimpsester-render gives what a DAW gives: Ardour (through its
# Lua interpreter, on the Dummy backend at 48 kHz, 512-sample buffers) exports
# a test file through the LV2 and the VST3 bundle, with the default and with
# the busy setting of the bounce check (scripts/ardour/busy.setting), and
# palimpsester-render renders the same file with the same setting, placed
# where Ardour plays it (--at), with the latency trimmed. Each render must be
# bit-identical to the export; where it is not, the script prints the level of
# the difference (RMS and peak in dBFS) and the first sample frame that
# differs. Three placements:
#   at 0       the file at the timeline's start, exported from 0 to its end;
#   at 100003  the file placed at sample 100003, exported from there to its
#              end, rendered with --at 100003 (and, for information, --at 0);
#   inside     the file at 0, exported from sample 100003 for 4 s (the bounce
#              check's range): the transport starts inside the file, as a
#              region that starts there; rendered from the file cut at 100003
#              with --at 100003, and compared over the exported length.
# Ardour tells a plug-in the transport position, which runs the plug-in's
# latency behind the audio its disk reader feeds it; the renderer reports
# positions the same way. For information it also renders the file placed at
# 100003 with --at 0, which must differ: the comparison can fail.
# Each placement also has a dry export (no plug-in) that must equal the file's
# samples, which proves the placement and the alignment. Prints a table and
# exits non-zero when an export or a comparison fails. Takes about a minute.
#
# Uses the bundles and the renderer already built in build/ (or in
# $PALIMPSESTER_BUILD_DIR); installs Ardour and sox from Debian's packages
# when they are missing. Everything goes to a temporary folder that is removed
# at the end; with PALIMPSESTER_NULL_OUT=folder the exports and renders are
# copied there first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lua_dir="$root/scripts/ardour"

tmp_name=ardour-render-null
# shellcheck source=ardour/host-setup.sh
source "$lua_dir/host-setup.sh"
# shellcheck source=ardour/exports.sh
source "$lua_dir/exports.sh"

renderer="$build_dir/tools/render/palimpsester-render"
[ -x "$renderer" ] || { echo "error: $renderer is missing: build palimpsester-render first" >&2; exit 2; }

buffer=512
formats=(lv2 vst3)
settings=(default busy)
length=$(soxi -s "$sig/test.wav")
placed_at=100003
inside_start=100003
inside_end=292003
renders="$tmp/renders"
mkdir -p "$renders"

# --- The exports -----------------------------------------------------------------
echo "Exporting with $(basename "$ardour_lua") ($("$ardour_lua" --version 2>/dev/null | head -n 1 || true)), rendering with $(basename "$renderer")..."
failed=0
for format in none "${formats[@]}"; do
  for setting in "${settings[@]}"; do
    [ "$format" = none ] && [ "$setting" != default ] && continue
    name=$format-$setting
    [ "$format" = none ] && name=dry
    export_once "$format" "$setting" "$buffer" 0 "$length" "at0-$name" 0 || failed=1
    export_once "$format" "$setting" "$buffer" "$placed_at" "$((placed_at + length))" "at$placed_at-$name" "$placed_at" || failed=1
    export_once "$format" "$setting" "$buffer" "$inside_start" "$inside_end" "inside-$name" 0 || failed=1
  done
done

# The plug-in's latency as Ardour reported it when inserting it.
latency=$(sed -n 's/^bounce: .* inserted, latency \([0-9]*\) samples$/\1/p' "$tmp/logs/at0-vst3-default.log" | head -n 1)
[ -n "$latency" ] || { echo "error: no latency in the log of the export at0-vst3-default" >&2; exit 1; }
for log in "$tmp"/logs/*-lv2-*.log "$tmp"/logs/*-vst3-*.log; do
  grep -q "inserted, latency $latency samples\$" "$log" || { echo "error: $(basename "$log") reports another latency than $latency" >&2; failed=1; }
done

# --- The renders -------------------------------------------------------------------
# render SETTING AT INPUT OUTPUT: palimpsester-render with the setting, as
# 32-bit float so that nothing is rounded.
render() {
  local setting=$1 at=$2 input=$3 output=$4 args=()
  setting_args "$setting" args || { failed=1; return; }
  if ! "$renderer" -q --bits 32f --block "$buffer" --at "$at" "${args[@]}" "$input" -o "$output" >"$tmp/logs/render-$(basename "$output" .wav).log" 2>&1; then
    echo "error: palimpsester-render failed for $(basename "$output"):" >&2
    sed 's/^/    /' "$tmp/logs/render-$(basename "$output" .wav).log" >&2
    failed=1
  fi
}
# The file from the start of the inside range to its end: the renderer hears
# what follows the range too, as the plug-in in Ardour does within its latency.
sox -V1 "$sig/test.wav" "$sig/from-inside.wav" trim "${inside_start}s"
for setting in "${settings[@]}"; do
  render "$setting" 0 "$sig/test.wav" "$renders/at0-$setting.wav"
  render "$setting" "$placed_at" "$sig/test.wav" "$renders/at$placed_at-$setting.wav"
  render "$setting" 0 "$sig/test.wav" "$renders/at$placed_at-$setting-rendered-at0.wav"
  render "$setting" "$inside_start" "$sig/from-inside.wav" "$renders/inside-$setting.wav"
done

if [ -n "${PALIMPSESTER_NULL_OUT:-}" ]; then
  mkdir -p "$PALIMPSESTER_NULL_OUT"
  cp "$out"/*.wav "$renders"/*.wav "$sig/test.wav" "$tmp"/logs/*.log "$PALIMPSESTER_NULL_OUT/"
fi

# --- The comparisons ---------------------------------------------------------------
problems=0
problem() { echo "  PROBLEM: $*"; problems=$((problems + 1)); }

# The samples of the test file that each placement plays, as float.
sox -V1 "$sig/test.wav" -e floating-point -b 32 "$sig/played-at0.wav"
cp "$sig/played-at0.wav" "$sig/played-at$placed_at.wav"
sox -V1 "$sig/test.wav" -e floating-point -b 32 "$sig/played-inside.wav" trim "${inside_start}s" "$((inside_end - inside_start))s"

placements=(at0 "at$placed_at" inside)
echo
echo "Dry exports (no plug-in) against the samples of the file they play:"
for p in "${placements[@]}"; do
  dry=$(compare "$out/$p-dry.wav" "$sig/played-$p.wav")
  printf '  %-10s %s samples, identical: %s\n' "$p" "$(soxi -s "$out/$p-dry.wav" 2>/dev/null || echo '?')" "$dry"
  [ "$dry" = yes ] || problem "$p: the dry export is not the file's samples"
done

# One row: an export against a render. COUNTS "yes" makes a difference a
# failed check. The inside placement's render runs on to the end of the file,
# and is compared over the export's length.
row() {
  local p=$1 format=$2 setting=$3 export=$4 render=$5 at=$6 counts=$7
  local n_export n_render frames="" same residual first
  n_export=$(soxi -s "$export" 2>/dev/null || echo '?')
  n_render=$(soxi -s "$render" 2>/dev/null || echo '?')
  [ "$p" = inside ] && frames=$((inside_end - inside_start))
  same=$(compare "$export" "$render" $frames)
  residual="-" first="-"
  if [ "$same" != yes ] && [ -s "$export" ] && [ -s "$render" ]; then
    residual=$(diff_level "$export" "$render" $frames)
    first=$(first_difference "$export" "$render" $frames)
    same=NO
  fi
  printf '%-10s %-6s %-8s %-8s %-17s %-10s %-26s %s\n' "$p" "$format" "$setting" "$at" "$n_export / $n_render" "$same" "$residual" "$first"
  if [ "$counts" = yes ]; then
    if [ -n "$frames" ]; then
      { [ "$n_export" = "$frames" ] && [ "$n_render" = "$((length - inside_start))" ]; } ||
        problem "$p $format $setting: the export has $n_export samples (want $frames), the render $n_render (want $((length - inside_start)))"
    else
      [ "$n_export" = "$n_render" ] || problem "$p $format $setting: the export has $n_export samples, the render $n_render"
    fi
    [ "$same" = yes ] || problems=$((problems + 1))
  fi
}

echo
echo "Ardour's export against palimpsester-render (buffer $buffer):"
printf '%-10s %-6s %-8s %-8s %-17s %-10s %-26s %s\n' placement format setting "--at" "samples exp/ren" identical "residual RMS / peak" "first differing frame"
echo "(inside: the render runs on to the file's end and is compared over the export's $((inside_end - inside_start)) samples)"
for p in "${placements[@]}"; do
  case $p in
    at0) at=0 ;;
    inside) at=$inside_start ;;
    *) at=$placed_at ;;
  esac
  for format in "${formats[@]}"; do
    for setting in "${settings[@]}"; do
      row "$p" "$format" "$setting" "$out/$p-$format-$setting.wav" "$renders/$p-$setting.wav" "$at" yes
    done
  done
done
echo
echo "For information, the file placed at $placed_at rendered with --at 0 instead (LV2 export):"
for setting in "${settings[@]}"; do
  row "at$placed_at" lv2 "$setting" "$out/at$placed_at-lv2-$setting.wav" "$renders/at$placed_at-$setting-rendered-at0.wav" 0 no
  [ "$(compare "$out/at$placed_at-lv2-$setting.wav" "$renders/at$placed_at-$setting-rendered-at0.wav")" != yes ] ||
    problem "at$placed_at $setting: the render at the wrong position equals the export, so the comparison proves nothing"
done

# The busy setting reaches both: its exports and renders differ from the
# default ones (equal ones would make the busy rows prove nothing new).
for p in "${placements[@]}"; do
  [ "$(compare "$out/$p-lv2-busy.wav" "$out/$p-lv2-default.wav")" != yes ] || problem "$p: the busy export equals the default one"
  [ "$(compare "$renders/$p-busy.wav" "$renders/$p-default.wav")" != yes ] || problem "$p: the busy render equals the default one"
  [ "$(compare "$out/$p-lv2-default.wav" "$out/$p-dry.wav")" != yes ] || problem "$p: the default export equals the dry one"
done

elapsed=$(($(date +%s) - started))
echo
[ "$host_crashes" -eq 0 ] || echo "ardour7-lua failed or crashed $host_crashes time(s) in this run (see the warnings above)."
if [ "$failed" -ne 0 ] || [ "$problems" -ne 0 ]; then
  echo "FAILED: $problems comparison(s) or check(s) failed$([ "$failed" -ne 0 ] && echo ", and some exports or renders failed") (${elapsed} s)."
  exit 1
fi
echo "Every render is bit-identical to Ardour's export (${elapsed} s)."
