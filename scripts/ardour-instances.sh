#!/usr/bin/env bash
# What many instances cost in a real host: Ardour (headless, through its Lua
# interpreter, on the Dummy backend at 48 kHz) exports 20 s of a session of 8
# stereo tracks that each play the test signal through 8 instances of the
# plug-in (64 in all), as users put an effect on many tracks. Every export
# runs in a process of its own, from a copy of one saved session; each
# combination is exported RUNS times (default 3) and the median taken.
#
#   scripts/ardour-instances.sh [RUNS]
#
# Settings: none (the session without the plug-in), default, busy and worst
# (series, three stages of 91 segments of 1 µs at 120 %); formats: LV2 and
# VST3 (PALIMPSESTER_INSTANCE_FORMATS="lv2" for one). Prints per combination
# the export's median wall-clock seconds, the export's speed as a multiple of
# real time, and the plug-in's speed per instance: the seconds of audio one
# instance processes per second of the plug-in's share of the export (the
# export's time less the time without the plug-in). PALIMPSESTER_INSTANCE_BUFFER
# sets the engine's buffer (default 512). Uses the built bundles, as
# scripts/ardour-bounces.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lua_dir="$root/scripts/ardour"
runs=${1:-3}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }

tmp_name=ardour-instances
# shellcheck source=ardour/host-setup.sh
source "$lua_dir/host-setup.sh"
# shellcheck source=ardour/exports.sh
source "$lua_dir/exports.sh"

tracks=8
per_track=8
seconds=20
buffer=${PALIMPSESTER_INSTANCE_BUFFER:-512}
read -r -a formats <<<"${PALIMPSESTER_INSTANCE_FORMATS:-lv2 vst3}"
settings=(default busy worst)

# The 10 s test signal twice over, as the two channels the session takes.
for side in left right; do
  sox -V1 "$sig/$side.wav" "$sig/$side.wav" "$sig/$side-twice.wav"
done
session_dir="$tmp/templates/instances/session"
if ! "$ardour_lua" "$lua_dir/new-session.lua" "$session_dir" "$buffer" "$sig/left-twice.wav" "$sig/right-twice.wav" 0 \
  >"$tmp/logs/session.log" 2>&1 || [ ! -f "$session_dir/session.ardour" ]; then
  echo "error: cannot make the session; the end of its log:" >&2
  tail -n 6 "$tmp/logs/session.log" >&2
  exit 1
fi

# The exports run in command substitutions, which cannot count in a
# variable: each failed or crashed process adds a line here.
crashes="$tmp/crashes"
: >"$crashes"

# export_timed FORMAT SETTING TAG: prints the export's seconds, or fails.
export_timed() {
  local format=$1 setting=$2 tag=$3 attempt status session="$tmp/sessions/$3/session" log="$tmp/logs/$3.log"
  for attempt in 1 2; do
    rm -rf "$(dirname "$session")" "$out/$tag.wav"
    mkdir -p "$(dirname "$session")"
    cp -R "$session_dir" "$session"
    status=0
    ("$ardour_lua" "$lua_dir/instances.lua" "$session" "$buffer" "$format" "$setting" "$tracks" "$per_track" \
      "$seconds" "$out/$tag.wav" "$preset_id" "$vst3_bundle"; exit $?) >"$log" 2>&1 || status=$?
    rm -rf "$(dirname "$session")"
    local took
    took=$(sed -n 's/^instances: exported .* in \([0-9.]*\) s$/\1/p' "$log")
    if [ -n "$took" ] && [ "$(soxi -s "$out/$tag.wav" 2>/dev/null)" = "$((seconds * 48000))" ]; then
      [ "$status" -eq 0 ] || echo "$tag" >>"$crashes"
      rm -f "$out/$tag.wav"
      echo "$took"
      return 0
    fi
    echo "$tag" >>"$crashes"
    echo "warning: $tag: attempt $attempt failed with status $status; the end of its log:" >&2
    tail -n 6 "$log" | sed 's/^/    /' >&2
  done
  echo "error: export $tag failed twice" >&2
  return 1
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {
  local format=$1 setting=$2 run times=()
  for run in $(seq "$runs"); do
    times+=("$(export_timed "$format" "$setting" "$format-$setting-run$run")") || return 1
  done
  printf '%s\n' "${times[@]}" | median
}

echo "Exporting ${seconds} s of ${tracks} tracks x ${per_track} instances, ${buffer}-sample buffers, median of ${runs} run(s)," \
  "with $(basename "$ardour_lua")..."
dry=$(measure none default)
instances=$((tracks * per_track))
printf '\n%-6s %-8s %12s %16s %24s\n' format setting "export (s)" "export (x real)" "per instance (x real)"
printf '%-6s %-8s %12.3f %16.1f %24s\n' none - "$dry" "$(awk -v t="$dry" -v s="$seconds" 'BEGIN { print s / t }')" -
for format in "${formats[@]}"; do
  for setting in "${settings[@]}"; do
    took=$(measure "$format" "$setting")
    printf '%-6s %-8s %12.3f %16.1f %24.0f\n' "$format" "$setting" "$took" \
      "$(awk -v t="$took" -v s="$seconds" 'BEGIN { print s / t }')" \
      "$(awk -v t="$took" -v d="$dry" -v s="$seconds" -v n="$instances" 'BEGIN { print (t > d) ? s * n / (t - d) : 0 }')"
  done
done
echo
host_crashes=$(wc -l <"$crashes")
[ "$host_crashes" -eq 0 ] || echo "ardour7-lua failed or crashed $host_crashes time(s) (see the warnings above); the figures are of complete exports."
echo "Done in $(( $(date +%s) - started )) s."
