#!/usr/bin/env bash
# Proves in a real host, headless, that the plug-in keeps its effect while
# the transport plays backwards: Ardour (its Lua interpreter on the Dummy
# backend at 48 kHz, 512-sample buffers, in real time) plays the test signal
# on a track with the plug-in and on a second track with the same region
# polarity-inverted, so that the master bus carries the plug-in's output
# minus the dry signal (Ardour lines the two tracks up for the plug-in's
# latency). The transport rolls 4 s at speed -1 from 9 s, and, to compare,
# 4 s at speed 1 from 4.5 s, over about the same stretch of the signal, with
# the LV2 and the VST3 bundle, each with the default, the busy and the
# transparent setting (scripts/ardour/*.setting), each run a process of its
# own. Capture processors (scripts/ardour/capture-dsp.lua) keep the master
# bus and the track's signal before and after the plug-in.
#
# Prints, per run, the level of the plug-in's output less its input (the
# output taken a latency later, from the captures around it) relative to the
# dry level, the same at the master bus, and where Ardour placed the dry
# track, and checks that:
#   - the transport ran in the direction asked, at speed 1 (from the
#     positions the capture saw);
#   - the transparent setting nulls (below -100 dB) in both directions, which
#     proves the measurement;
#   - backwards the effect is there as much as forwards: wet minus dry is
#     within 3 dB of the forward run's level and above -20 dB (an effect that
#     restarted or fell silent would null towards the transparent result);
#   - where Ardour lines the dry track up with the plug-in's output, the
#     master bus's figure agrees with the captures' within 0.5 dB (and nulls
#     for the transparent setting). Ardour 7.3 does not always line it up
#     when playing backwards (it has placed it two latencies off); that is
#     noted, and the captures' figure, which does not depend on it, counts.
# Exits non-zero when a run fails or a check does not hold. Takes about 2
# minutes; uses the bundles already built in build/ (or in
# $PALIMPSESTER_BUILD_DIR) and installs Ardour and sox from Debian's packages
# when they are missing. With PALIMPSESTER_REVERSE_OUT=folder the captures
# (as 32-bit float WAV) and logs are copied there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lua_dir="$root/scripts/ardour"

tmp_name=ardour-reverse
# shellcheck source=ardour/host-setup.sh
source "$lua_dir/host-setup.sh"
# shellcheck source=ardour/exports.sh
source "$lua_dir/exports.sh"

# Ardour finds Lua processors in its configuration's scripts folder.
mkdir -p "$XDG_CONFIG_HOME/ardour${ardour_major}/scripts"
cp "$lua_dir/capture-dsp.lua" "$XDG_CONFIG_HOME/ardour${ardour_major}/scripts/"

rate=48000
seconds=4
formats=(lv2 vst3)
settings=(default busy transparent)
directions=(forward reverse)
declare -A start=([forward]=216000 [reverse]=432000)
captures="$tmp/captures"
mkdir -p "$captures"

# Runs one playback in a process of its own; a process that fails or leaves
# no complete capture is tried once more.
play_once() {
  local format=$1 setting=$2 direction=$3 tag="$1-$2-$3" attempt status session
  local log="$tmp/logs/$tag.log"
  session_template 512 0 || return 1
  for attempt in 1 2; do
    session="$tmp/sessions/$tag/session"
    rm -rf "$(dirname "$session")" "$captures/$tag"-*.raw
    mkdir -p "$(dirname "$session")"
    cp -R "$template" "$session"
    status=0
    ("$ardour_lua" "$lua_dir/reverse.lua" "$session" "$format" "$setting" "$direction" \
      "${start[$direction]}" "$seconds" "$captures/$tag" "$vst3_bundle"; exit $?) >"$log" 2>&1 || status=$?
    rm -rf "$(dirname "$session")"
    if [ "$status" -eq 0 ] && [ "$(grep -c '^reverse: capture ' "$log")" = 3 ]; then return 0; fi
    host_crashes=$((host_crashes + 1))
    echo "warning: $tag: attempt $attempt failed with status $status; the end of its log:" >&2
    tail -n 6 "$log" | sed 's/^/    /' >&2
  done
  echo "error: playback $tag failed twice" >&2
  return 1
}

echo "Playing forwards and backwards with $(basename "$ardour_lua") ($("$ardour_lua" --version 2>/dev/null | head -n 1 || true))..."
failed=0
for format in "${formats[@]}"; do
  for setting in "${settings[@]}"; do
    for direction in "${directions[@]}"; do
      play_once "$format" "$setting" "$direction" || failed=1
    done
  done
done

# --- The measurements ---------------------------------------------------------------
problems=0
problem() { echo "  PROBLEM: $*"; problems=$((problems + 1)); }
notes=()

# a - b in dB, where a may be -inf.
db_minus() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-inf") print "-inf"; else printf "%.1f\n", a - b }'; }
# Whether a level in dB (maybe -inf) is below a bound.
db_below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a == "-inf" || a + 0 < b + 0) }'; }

declare -A effect master_level lined_up
echo
printf '%-5s %-12s %-8s %-18s %-8s %-26s %-26s %s\n' format setting playback transport "dry" "wet - dry (plug-in)" "master bus (wet - dry)" "dry track lag"
for format in "${formats[@]}"; do
  for setting in "${settings[@]}"; do
    for direction in "${directions[@]}"; do
      tag="$format-$setting-$direction"
      log="$tmp/logs/$tag.log"
      if [ ! -s "$captures/$tag-pre.raw" ] || ! grep -q '^reverse: capture master ' "$log"; then
        printf '%-5s %-12s %-8s (no capture)\n' "$format" "$setting" "$direction"
        continue
      fi
      latency=$(sed -n 's/^reverse: .* plug-in latency \([0-9]*\) samples$/\1/p' "$log")
      read -r frames _ first last < <(sed -n 's/^reverse: capture pre //p' "$log")
      # The transport ran as asked: in the direction asked, and as far as
      # the capture is long (speed 1), give or take a buffer.
      moved=$((last - first))
      [ "$direction" = reverse ] && moved=$((first - last))
      if [ "$frames" -lt $((3 * rate)) ] || [ "$moved" -lt $((frames - 2048)) ] || [ "$moved" -gt $((frames + 2048)) ]; then
        problem "$tag: the transport went from $first to $last while $frames frames were captured"
        continue
      fi
      # Measured from 0.5 s after the start (the transport's declick and the
      # plug-in's start) to a latency and 0.25 s before the end.
      skip=$((rate / 2))
      length=$((frames - skip - latency - rate / 4))
      read -r _ dry _ plugin _ bus _ lag < <(perl "$lua_dir/reverse-measure.pl" "$captures/$tag" "$latency" "$skip" "$length")
      effect[$tag]=$(db_minus "$plugin" "$dry")
      master_level[$tag]=$(db_minus "$bus" "$dry")
      lined_up[$tag]=no
      [ "$lag" = "$latency" ] && lined_up[$tag]=yes
      printf '%-5s %-12s %-8s %-18s %-8s %-26s %-26s %s\n' "$format" "$setting" "$direction" "$first -> $last" "$dry" \
        "$plugin (${effect[$tag]} dB re dry)" "$bus (${master_level[$tag]} dB re dry)" "$lag$([ "$lag" = "$latency" ] && echo " (lined up)")"
      db_below "$dry" -40 && problem "$tag: the dry signal is (nearly) silent: $dry dBFS"
      if [ "${lined_up[$tag]}" = no ]; then
        notes+=("$tag: Ardour placed the dry track at lag $lag, not the plug-in's latency $latency: the master bus's figure is off")
      fi
    done
  done
done

echo
for format in "${formats[@]}"; do
  for setting in "${settings[@]}"; do
    forward="$format-$setting-forward" reverse="$format-$setting-reverse"
    if [ -z "${effect[$forward]:-}" ] || [ -z "${effect[$reverse]:-}" ]; then continue; fi
    for tag in "$forward" "$reverse"; do
      if [ "$setting" = transparent ]; then
        db_below "${effect[$tag]}" -100 || problem "$tag: the transparent setting does not null: ${effect[$tag]} dB"
        if [ "${lined_up[$tag]}" = yes ] && ! db_below "${master_level[$tag]}" -100; then
          problem "$tag: the master bus does not null: ${master_level[$tag]} dB"
        fi
      elif [ "${lined_up[$tag]}" = yes ] &&
           ! awk -v a="${master_level[$tag]}" -v b="${effect[$tag]}" 'BEGIN { exit !(a != "-inf" && b != "-inf" && a - b < 0.5 && b - a < 0.5) }'; then
        problem "$tag: the master bus (${master_level[$tag]} dB) and the captures (${effect[$tag]} dB) disagree"
      fi
    done
    if [ "$setting" != transparent ]; then
      if db_below "${effect[$reverse]}" -20 || db_below "${effect[$reverse]}" "$(db_minus "${effect[$forward]}" 3)"; then
        problem "$format $setting: backwards, wet minus dry is ${effect[$reverse]} dB re dry, forwards ${effect[$forward]} dB"
      else
        echo "$format $setting: wet minus dry re dry: forwards ${effect[$forward]} dB, backwards ${effect[$reverse]} dB"
      fi
    fi
  done
done
for note in ${notes[@]+"${notes[@]}"}; do echo "Note: $note"; done

if [ -n "${PALIMPSESTER_REVERSE_OUT:-}" ]; then
  mkdir -p "$PALIMPSESTER_REVERSE_OUT"
  # A WAV header before the samples as they are (sox would clip them at
  # full scale).
  for raw in "$captures"/*.raw; do
    [ -e "$raw" ] || continue
    wav="$PALIMPSESTER_REVERSE_OUT/$(basename "$raw" .raw).wav"
    perl -e 'local $/; my $d = <STDIN>; my $n = length $d;
      print "RIFF", pack ("V", 36 + $n), "WAVEfmt ", pack ("VvvVVvv", 16, 3, 2, $ARGV[0], $ARGV[0] * 8, 8, 32), "data", pack ("V", $n), $d' \
      "$rate" <"$raw" >"$wav"
  done
  cp "$tmp"/logs/*.log "$PALIMPSESTER_REVERSE_OUT/"
fi

elapsed=$(($(date +%s) - started))
echo
[ "$host_crashes" -eq 0 ] || echo "ardour7-lua failed or crashed $host_crashes time(s) in this run (see the warnings above)."
if [ "$failed" -ne 0 ] || [ "$problems" -ne 0 ]; then
  echo "FAILED: $problems check(s) failed$([ "$failed" -ne 0 ] && echo ", and some playbacks failed") (${elapsed} s)."
  exit 1
fi
echo "The effect holds backwards as forwards, and the transparent setting nulls both ways (${elapsed} s)."
