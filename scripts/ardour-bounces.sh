#!/usr/bin/env bash
# Proves in a real host, headless, that the plug-in's exports are reproducible:
# Ardour (through its Lua interpreter, on the Dummy backend at 48 kHz) exports
# two ranges of a test signal that lies at the timeline's start, one from
# sample 100003 and one from 0, through the LV2 and the VST3 bundle, with the
# default and with a busy setting, at buffer sizes of 64, 512 and 2048
# samples, each combination twice, every export in a new process that loads
# a fresh copy of a session saved once per buffer size (making the session
# once rather than for every export keeps the two ranges within about the
# time one took). For each range, the two runs of a combination must be
# bit-identical, every buffer size must give the 512-sample export, the LV2
# export must equal the VST3 one, and the effect must really be applied: the
# busy exports differ from a dry export of the range and from the default
# ones. Prints a table of the comparisons per range and exits non-zero when
# one fails. Takes about 2.5 minutes.
#
# Uses the bundles already built in build/ (or in $PALIMPSESTER_BUILD_DIR);
# installs Ardour and sox from Debian's packages when they are missing.
# Everything Ardour and the plug-in write goes to a temporary folder (a
# private HOME and configuration) that is removed at the end. With
# PALIMPSESTER_BOUNCES_OUT=folder the exports are copied there first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lua_dir="$root/scripts/ardour"

tmp_name=ardour-bounces
# shellcheck source=ardour/host-setup.sh
source "$lua_dir/host-setup.sh"
# shellcheck source=ardour/exports.sh
source "$lua_dir/exports.sh"

# The exported ranges, with the test signal at position 0 of the timeline.
# From 100003: 4 s from 2.083 s; the start is a multiple of none of the
# buffer sizes, so the first buffer of the export starts inside the range, and
# Ardour's pre-roll plays sound. From 0: the timeline's start, where Ardour's
# pre-roll stands at 0 and plays silence before the first sound.
ranges=("100003 292003" "0 192000")

formats=(lv2 vst3)
settings=(default busy)
buffers=(64 512 2048)

echo "Exporting with $(basename "$ardour_lua") ($("$ardour_lua" --version 2>/dev/null | head -n 1 || true))..."
failed=0
for range in "${ranges[@]}"; do
  read -r range_start range_end <<<"$range"
  r="from$range_start"
  export_once none default 512 "$range_start" "$range_end" "$r-dry" || failed=1
  for format in "${formats[@]}"; do
    for setting in "${settings[@]}"; do
      for buffer in "${buffers[@]}"; do
        for run in 1 2; do
          export_once "$format" "$setting" "$buffer" "$range_start" "$range_end" "$r-$format-$setting-$buffer-run$run" || failed=1
        done
      done
    done
  done
done

if [ -n "${PALIMPSESTER_BOUNCES_OUT:-}" ]; then
  mkdir -p "$PALIMPSESTER_BOUNCES_OUT"
  cp "$out"/*.wav "$sig/test.wav" "$tmp"/logs/*.log "$PALIMPSESTER_BOUNCES_OUT/"
fi

# --- The comparisons ---------------------------------------------------------------
problems=0
problem() { echo "  PROBLEM: $*"; problems=$((problems + 1)); }

# Every export carries sound: a track that reached nothing would export
# silence, and silence would pass every comparison below.
for wav in "$out"/*.wav; do
  level=$(rms_level "$wav")
  awk -v l="$level" 'BEGIN { exit !(l != "-inf" && l + 0 > -40) }' ||
    problem "$(basename "$wav") is (nearly) silent: RMS $level dBFS"
done

for range in "${ranges[@]}"; do
  read -r range_start range_end <<<"$range"
  r="from$range_start"
  echo
  echo "=== Samples $range_start..$range_end ==="
  # The host's path without the plug-in is transparent: the dry export holds
  # exactly the test signal's range. This also proves the range and the track.
  sox -V1 "$sig/test.wav" -e floating-point -b 32 "$sig/range-$r.wav" trim "${range_start}s" "$((range_end - range_start))s"
  dry=$(compare "$out/$r-dry.wav" "$sig/range-$r.wav")
  echo "Dry export (no plug-in, buffer 512) against the test signal's range: $dry"
  [ "$dry" = yes ] || problem "the dry export is not the test signal's range"

  echo
  printf '%-6s %-8s %-6s %-31s %-31s %s\n' format setting buffer "run 1 = run 2" "= the 512 export" "against the dry export (RMS / peak)"
  for format in "${formats[@]}"; do
    for setting in "${settings[@]}"; do
      for buffer in "${buffers[@]}"; do
        a="$out/$r-$format-$setting-$buffer-run1.wav"
        b="$out/$r-$format-$setting-$buffer-run2.wav"
        ref="$out/$r-$format-$setting-512-run1.wav"
        runs=$(compare "$a" "$b")
        [ "$runs" = yes ] || problems=$((problems + 1))
        if [ "$buffer" = 512 ]; then
          at512="(the reference)"
        else
          at512=$(compare "$a" "$ref")
          [ "$at512" = yes ] || problems=$((problems + 1))
        fi
        wet=$(compare "$a" "$out/$r-dry.wav")
        case $wet in
          yes) wet="SAME AS DRY"; [ "$setting" = busy ] && problems=$((problems + 1)) ;;
          "NO (missing export)") wet="(missing)" ;;
          *) wet="differs, ${wet#NO (}"; wet=${wet%)} ;;
        esac
        printf '%-6s %-8s %-6s %-31s %-31s %s\n' "$format" "$setting" "$buffer" "$runs" "$at512" "$wet"
      done
    done
  done

  echo
  echo "The settings reach the plug-in: the busy export against the default one (buffer 512):"
  for format in "${formats[@]}"; do
    busy_vs_default=$(compare "$out/$r-$format-busy-512-run1.wav" "$out/$r-$format-default-512-run1.wav")
    if [ "$busy_vs_default" = yes ]; then
      problem "$format: the busy export equals the default one"
    else
      echo "  $format: they differ ${busy_vs_default#NO }"
    fi
  done
  # With every buffer size checked against 512 above, LV2 = VST3 at 512
  # makes all exports of a setting one.
  echo "LV2 against VST3 with the same setting (buffer 512):"
  for setting in "${settings[@]}"; do
    lv2_vs_vst3=$(compare "$out/$r-lv2-$setting-512-run1.wav" "$out/$r-vst3-$setting-512-run1.wav")
    echo "  $setting: identical: $lv2_vs_vst3"
    [ "$lv2_vs_vst3" = yes ] || problem "$setting: the LV2 export differs from the VST3 one"
  done
done

elapsed=$(( $(date +%s) - started ))
echo
[ "$host_crashes" -eq 0 ] || echo "ardour7-lua failed or crashed $host_crashes time(s) in this run (see the warnings above)."
if [ "$failed" -ne 0 ] || [ "$problems" -ne 0 ]; then
  echo "FAILED: $problems comparison(s) or check(s) failed$([ "$failed" -ne 0 ] && echo ", and some exports failed") (${elapsed} s)."
  exit 1
fi
echo "All exports reproducible: identical from run to run, at every buffer size and in both formats (${elapsed} s)."
