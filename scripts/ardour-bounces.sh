#!/usr/bin/env bash
# Proves in a real host, headless, that the plug-in's exports are reproducible:
# Ardour (through its Lua interpreter, on the Dummy backend at 48 kHz) exports
# the same range of a test signal through the LV2 and the VST3 bundle, with the
# default and with a busy setting, at buffer sizes of 64, 512 and 2048 samples,
# each combination twice, every export from a new session in a new process.
# The two runs of a combination must be bit-identical, every buffer size must
# give the 512-sample export, and the effect must really be applied: the busy
# exports differ from a dry export of the range and from the default ones.
# Prints a table of the comparisons and exits non-zero when one fails.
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

# Export as 32-bit float WAV at the session rate, without dither or
# normalising, so that the files hold exactly what the master bus carried:
# Ardour's own "BWAV 32float Export" format, through a preset of ours that
# names the files after the export alone.
preset_id=9d7e2f41-8a3c-4b6d-a5e0-1f2c3b4d5e6f
if ! grep -qs 'id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"' /usr/share/ardour"${ardour_major}"/export/*.format; then
  echo "error: Ardour's 32-bit float WAV export format is missing from /usr/share/ardour${ardour_major}/export" >&2
  exit 2
fi
export_dir="$XDG_CONFIG_HOME/ardour${ardour_major}/export"
mkdir -p "$export_dir"
cp "$lua_dir/bounce-check.preset" "$export_dir/"

# --- The test signal -----------------------------------------------------------
# 10 s, stereo, 48 kHz, 24 bit: a sine sweep (up on the left, down on the
# right), a plucked chord struck four times and bursts of pink noise.
# -R keeps sox's noise the same from one run of this script to the next.
sig="$tmp/signal"
mkdir -p "$sig"
sox -V1 -R -n -r 48000 -c 2 "$sig/sweep.wav" synth 10 sine 40:15000 sine 15000:40 gain -18
for note in A2 E3 C#4; do
  sox -V1 -R -n -r 48000 -c 1 "$sig/note-$note.wav" synth 2.5 pluck "$note"
done
sox -V1 -m "$sig"/note-*.wav -c 2 "$sig/pluck.wav" gain -9 pad 0.31
sox -V1 "$sig/pluck.wav" "$sig/chords.wav" repeat 3
sox -V1 -R -n -r 48000 -c 2 "$sig/burst.wav" synth 0.09 pinknoise fade 0.002 0.09 0.04 gain -10 pad 0.53 0.38
sox -V1 "$sig/burst.wav" "$sig/bursts.wav" repeat 9
sox -V1 -m -v 1 "$sig/sweep.wav" -v 1 "$sig/chords.wav" -v 1 "$sig/bursts.wav" -b 24 "$sig/test.wav" trim 0 10
sox -V1 "$sig/test.wav" -e floating-point -b 32 "$sig/left.wav" remix 1
sox -V1 "$sig/test.wav" -e floating-point -b 32 "$sig/right.wav" remix 2

# The exported range: 4 s from 2.083 s; its start is a multiple of none of
# the buffer sizes, so the first buffer of the export starts inside the range.
range_start=100003
range_end=292003

# --- The exports -----------------------------------------------------------------
formats=(lv2 vst3)
settings=(default busy)
buffers=(64 512 2048)
out="$tmp/exports"
mkdir -p "$out" "$tmp/logs" "$tmp/sessions"

# Runs one export in two processes: one makes the session, one loads it and
# exports. ardour7-lua 7.3 now and then crashes with a corrupted heap, even
# in the process that only makes the session. After a complete export
# (bounce.lua has printed "exported" and the file holds the whole range as
# float) the export counts, with a warning; a process that fails before that
# is tried once more, with a warning, and failing twice is an error.
host_crashes=0
export_once() {
  local format=$1 setting=$2 buffer=$3 tag=$4
  local session="$tmp/sessions/$tag" log="$tmp/logs/$tag.log" attempt status
  for attempt in 1 2; do
    rm -rf "$session" "$out/$tag.wav"
    status=0
    # In subshells, so that the shell's note of a crash goes to the log too.
    ("$ardour_lua" "$lua_dir/new-session.lua" "$session" "$buffer" "$sig/left.wav" "$sig/right.wav"; exit $?) >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
      ("$ardour_lua" "$lua_dir/bounce.lua" "$session" "$buffer" "$format" "$setting" \
        "$range_start" "$range_end" "$out/$tag.wav" "$preset_id" "$vst3_bundle"; exit $?) >>"$log" 2>&1 || status=$?
    fi
    rm -rf "$session"
    local complete=no
    if grep -q '^bounce: exported' "$log" && [ -s "$out/$tag.wav" ] &&
       [ "$(soxi -s "$out/$tag.wav" 2>/dev/null)" = "$((range_end - range_start))" ] &&
       [ "$(soxi -e "$out/$tag.wav" 2>/dev/null)" = "Floating Point PCM" ] &&
       [ "$(soxi -b "$out/$tag.wav" 2>/dev/null)" = 32 ]; then
      complete=yes
    fi
    [ "$status" -eq 0 ] && [ "$complete" = yes ] && return 0
    host_crashes=$((host_crashes + 1))
    if [ "$complete" = yes ]; then
      echo "warning: $tag: ardour7-lua exited with status $status after a complete export ($(tail -n 1 "$log"))" >&2
      return 0
    fi
    echo "warning: $tag: attempt $attempt failed with status $status; the end of its log:" >&2
    tail -n 6 "$log" | sed 's/^/    /' >&2
  done
  echo "error: export $tag failed twice" >&2
  return 1
}

echo "Exporting samples $range_start..$range_end with $(basename "$ardour_lua") ($("$ardour_lua" --version 2>/dev/null | head -n 1 || true))..."
failed=0
export_once none default 512 dry || failed=1
for format in "${formats[@]}"; do
  for setting in "${settings[@]}"; do
    for buffer in "${buffers[@]}"; do
      for run in 1 2; do
        export_once "$format" "$setting" "$buffer" "$format-$setting-$buffer-run$run" || failed=1
      done
    done
  done
done

if [ -n "${PALIMPSESTER_BOUNCES_OUT:-}" ]; then
  mkdir -p "$PALIMPSESTER_BOUNCES_OUT"
  cp "$out"/*.wav "$sig/test.wav" "$tmp"/logs/*.log "$PALIMPSESTER_BOUNCES_OUT/"
fi

# --- The comparisons ---------------------------------------------------------------
# The audio data as 32-bit float, hashed: equal hashes are equal samples.
audio_hash() { sox -V1 "$1" -t raw -e floating-point -b 32 - | sha256sum | cut -d' ' -f1; }

# The RMS level of a file in dBFS.
rms_level() { sox -V1 "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }

# The level of a - b in dBFS: "RMS / peak".
diff_level() {
  sox -V1 -m -v 1 "$1" -v -1 "$2" -n stats 2>&1 |
    awk '/^RMS lev dB/ { rms = $4 } /^Pk lev dB/ { pk = $4 } END { printf "%s / %s dBFS", rms, pk }'
}

# Compares two exports: "yes" when bit-identical, else "NO (level of a - b)".
compare() {
  if [ ! -s "$1" ] || [ ! -s "$2" ]; then echo "NO (missing export)"; return; fi
  if [ "$(audio_hash "$1")" = "$(audio_hash "$2")" ]; then echo yes; else echo "NO ($(diff_level "$1" "$2"))"; fi
}

problems=0
problem() { echo "  PROBLEM: $*"; problems=$((problems + 1)); }

# The host's path without the plug-in is transparent: the dry export holds
# exactly the test signal's range. This also proves the range and the track.
sox -V1 "$sig/test.wav" -e floating-point -b 32 "$sig/range.wav" trim "${range_start}s" "$((range_end - range_start))s"
echo
echo "Dry export (no plug-in, buffer 512) against the test signal's range: $(compare "$out/dry.wav" "$sig/range.wav")"
[ "$(compare "$out/dry.wav" "$sig/range.wav")" = yes ] || problem "the dry export is not the test signal's range"

# Every export carries sound: a track that reached nothing would export
# silence, and silence would pass every comparison below.
for wav in "$out"/*.wav; do
  level=$(rms_level "$wav")
  awk -v l="$level" 'BEGIN { exit !(l != "-inf" && l + 0 > -40) }' ||
    problem "$(basename "$wav") is (nearly) silent: RMS $level dBFS"
done

echo
printf '%-6s %-8s %-6s %-31s %-31s %s\n' format setting buffer "run 1 = run 2" "= the 512 export" "against the dry export (RMS / peak)"
for format in "${formats[@]}"; do
  for setting in "${settings[@]}"; do
    for buffer in "${buffers[@]}"; do
      a="$out/$format-$setting-$buffer-run1.wav"
      b="$out/$format-$setting-$buffer-run2.wav"
      ref="$out/$format-$setting-512-run1.wav"
      runs=$(compare "$a" "$b")
      [ "$runs" = yes ] || problems=$((problems + 1))
      if [ "$buffer" = 512 ]; then
        at512="(the reference)"
      else
        at512=$(compare "$a" "$ref")
        [ "$at512" = yes ] || problems=$((problems + 1))
      fi
      wet=$(compare "$a" "$out/dry.wav")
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
  busy_vs_default=$(compare "$out/$format-busy-512-run1.wav" "$out/$format-default-512-run1.wav")
  if [ "$busy_vs_default" = yes ]; then
    problem "$format: the busy export equals the default one"
  else
    echo "  $format: they differ ${busy_vs_default#NO }"
  fi
done
echo "For information, LV2 against VST3 with the same setting (buffer 512):"
for setting in "${settings[@]}"; do
  echo "  $setting: identical: $(compare "$out/lv2-$setting-512-run1.wav" "$out/vst3-$setting-512-run1.wav")"
done

elapsed=$(( $(date +%s) - started ))
echo
[ "$host_crashes" -eq 0 ] || echo "ardour7-lua failed or crashed $host_crashes time(s) in this run (see the warnings above)."
if [ "$failed" -ne 0 ] || [ "$problems" -ne 0 ]; then
  echo "FAILED: $problems comparison(s) or check(s) failed$([ "$failed" -ne 0 ] && echo ", and some exports failed") (${elapsed} s)."
  exit 1
fi
echo "All exports reproducible: identical from run to run and at every buffer size (${elapsed} s)."
