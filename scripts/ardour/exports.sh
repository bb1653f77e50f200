# Sourced after host-setup.sh by the scripts that drive Ardour with the test
# signal (scripts/ardour-bounces.sh, scripts/ardour-render-null.sh,
# scripts/ardour-reverse.sh): installs the export preset, makes the test
# signal and offers the sessions, the export and the comparisons they share.
#
# Sets preset_id, sig (the folder of the test signal: test.wav, 10 s of stereo
# 24-bit at 48 kHz, and its channels left.wav and right.wav as 32-bit float),
# out (where exports go), host_crashes; defines session_template,
# export_once, wavdiff, rms_level, diff_level, compare, first_difference and
# setting_args.

# Export as 32-bit float WAV at the session rate, without dither or
# normalising, so that the files hold exactly what the master bus carried:
# Ardour's own "BWAV 32float Export" format, through a preset of ours that
# names the files after the export alone.
preset_id=9d7e2f41-8a3c-4b6d-a5e0-1f2c3b4d5e6f
if ! grep -qs 'id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"' /usr/share/ardour"${ardour_major}"/export/*.format; then
  echo "error: Ardour's 32-bit float WAV export format is missing from /usr/share/ardour${ardour_major}/export" >&2
  exit 2
fi
mkdir -p "$XDG_CONFIG_HOME/ardour${ardour_major}/export"
cp "$lua_dir/bounce-check.preset" "$XDG_CONFIG_HOME/ardour${ardour_major}/export/"

# --- The test signal -----------------------------------------------------------
# 10 s, stereo, 48 kHz, 24 bit: a sine sweep (up on the left, down on the
# right), a plucked chord struck four times and bursts of pink noise.
# -R keeps sox's noise the same from one run of a script to the next.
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

# --- The exports -----------------------------------------------------------------
out="$tmp/exports"
mkdir -p "$out" "$tmp/logs" "$tmp/sessions" "$tmp/templates"

# ardour7-lua 7.3 now and then crashes with a corrupted heap, even in a
# process that only makes a session. Each such failure is counted here and
# reported with a warning.
host_crashes=0

# Makes (once) the saved session that the runs with BUFFER-sample buffers and
# the test signal at POSITION start from, and sets `template` to its folder;
# each run loads a copy of it. A process that fails is tried once more.
session_template() {
  local buffer=$1 position=$2 log attempt status
  template="$tmp/templates/$buffer-at$position/session"
  log="$tmp/logs/session-$buffer-at$position.log"
  [ -f "$template/session.ardour" ] && return 0
  for attempt in 1 2; do
    rm -rf "$template"
    status=0
    # In a subshell, so that the shell's note of a crash goes to the log too.
    ("$ardour_lua" "$lua_dir/new-session.lua" "$template" "$buffer" "$sig/left.wav" "$sig/right.wav" "$position"; exit $?) >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && grep -q '^new-session: ' "$log" && [ -f "$template/session.ardour" ]; then
      return 0
    fi
    host_crashes=$((host_crashes + 1))
    echo "warning: making the session for buffer $buffer at $position: attempt $attempt failed with status $status; the end of its log:" >&2
    tail -n 6 "$log" | sed 's/^/    /' >&2
  done
  echo "error: cannot make the session for buffer $buffer at $position" >&2
  return 1
}

# export_once FORMAT SETTING BUFFER START END TAG [POSITION]
# Exports samples START..END of the master bus to $out/TAG.wav, with the test
# signal at POSITION (default 0) and the plug-in (FORMAT lv2, vst3 or none)
# in the given SETTING (default, or NAME for NAME.setting: see
# settings.lua), from a copy of a saved session
# loaded in a process of its own, as a project is opened again. After a
# complete export (bounce.lua has printed "exported" and the file holds the
# whole range as float) the export counts, with a warning if the process
# then failed; a process that fails before that is tried once more, and
# failing twice is an error.
export_once() {
  local format=$1 setting=$2 buffer=$3 range_start=$4 range_end=$5 tag=$6 position=${7:-0}
  local session="$tmp/sessions/$tag/session" log="$tmp/logs/$tag.log" attempt status
  session_template "$buffer" "$position" || return 1
  for attempt in 1 2; do
    rm -rf "$(dirname "$session")" "$out/$tag.wav"
    mkdir -p "$(dirname "$session")"
    cp -R "$template" "$session"
    status=0
    ("$ardour_lua" "$lua_dir/bounce.lua" "$session" "$buffer" "$format" "$setting" \
      "$range_start" "$range_end" "$out/$tag.wav" "$preset_id" "$vst3_bundle"; exit $?) >"$log" 2>&1 || status=$?
    rm -rf "$(dirname "$session")"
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

# --- The comparisons ---------------------------------------------------------------
# wavdiff.pl reads the samples as the numbers they hold: converting through
# sox would clip samples above full scale (the busy setting makes some) and
# round the smallest ones, and so hide differences there. Each of the
# functions below takes two files and, optionally, a number of frames: then
# only the first that many frames of each are compared.
wavdiff() { perl "$lua_dir/wavdiff.pl" ${3:+--frames "$3"} "$1" "$2" || [ $? -eq 1 ]; }

# The RMS level of a file in dBFS.
rms_level() { sox -V1 "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }

# The level of a - b in dBFS over the shorter length: "RMS / peak dBFS".
diff_level() {
  wavdiff "$@" | awk '$1 == "identical" { print "-inf / -inf dBFS" } $1 == "differs" { printf "%s / %s dBFS\n", $6, $7 }'
}

# Compares two files: "yes" when they hold the same number of frames and
# equal samples, else "NO (level of a - b)".
compare() {
  if [ ! -s "$1" ] || [ ! -s "$2" ]; then echo "NO (missing export)"; return; fi
  wavdiff "$@" | awk '$1 == "identical" { print "yes" }
    $1 == "differs" { printf "NO (%s / %s dBFS%s)\n", $6, $7, $2 == $3 ? "" : ", " $2 " against " $3 " frames" }'
}

# The first sample frame (counted from 0) at which two files differ, and its
# channel: "FRAME (channel C)", or "none".
first_difference() {
  wavdiff "$@" | awk '$1 == "identical" { print "none" } $1 == "differs" { printf "%s (channel %s)\n", $4, $5 }'
}

# setting_args SETTING ARRAY: fills the array named ARRAY with the
# palimpsester-render arguments that give SETTING, as settings.lua gives it
# in Ardour: none for "default", else one "--set" "ID=VALUE" pair a line of
# SETTING.setting beside the Lua scripts.
setting_args() {
  local -n args_ref=$2
  local line
  args_ref=()
  [ "$1" = default ] && return 0
  [ -f "$lua_dir/$1.setting" ] || { echo "error: no setting $lua_dir/$1.setting" >&2; return 1; }
  while IFS= read -r line; do
    case $line in '#'* | '') continue ;; esac
    args_ref+=(--set "$line")
  done <"$lua_dir/$1.setting"
}
