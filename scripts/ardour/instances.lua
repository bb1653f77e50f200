-- Loads a session made by scripts/ardour/new-session.lua, gives it TRACKS
-- stereo tracks that play the test signal (the session's track "Test" and
-- copies of it), puts PER_TRACK instances of the plug-in on every track, all
-- in one setting, and exports SECONDS of the master bus, timing the export;
-- driven by scripts/ardour-instances.sh.
--
--   ardour7-lua instances.lua SESSION_DIR BUFFER FORMAT SETTING TRACKS PER_TRACK SECONDS OUT_WAV PRESET_ID [VST3_BUNDLE]
--
-- FORMAT is lv2, vst3 or none (no plug-in: what the session costs alone);
-- SETTING as in bounce.lua. Prints "instances: exported ... in S s" with the
-- export's wall-clock seconds. One export per process, ended as bounce.lua
-- ends it.

local session_dir, buffer, format, setting = arg[1], tonumber (arg[2]), arg[3], arg[4]
local num_tracks, per_track, seconds = tonumber (arg[5]), tonumber (arg[6]), tonumber (arg[7])
local out_wav, preset_id, vst3_bundle = arg[8], arg[9], arg[10]
local RATE = 48000

local function fail (msg)
	io.stderr:write ("instances: ERROR: " .. msg .. "\n")
	os.exit (1)
end

if not preset_id or not buffer or not num_tracks or num_tracks < 1 or not per_track or not seconds then
	fail ("usage: instances.lua SESSION_DIR BUFFER FORMAT SETTING TRACKS PER_TRACK SECONDS OUT_WAV PRESET_ID [VST3_BUNDLE]")
end

local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
local new_plugin = dofile (script_dir .. "/new-plugin.lua")
local apply_setting = dofile (script_dir .. "/settings.lua")
local dummy_session = dofile (script_dir .. "/dummy-session.lua")

dummy_session.open (session_dir, fail, { buffer = buffer })
local first = dummy_session.test_track (fail)
local region
for r in first:playlist ():region_list ():iter () do region = r end
if (region:position () + region:length ()):samples () < seconds * RATE then
	fail ("the test signal is shorter than " .. seconds .. " s")
end

---------------------------------------------------------------------------
-- The other tracks, each with a copy of the test signal's region, their
-- outputs on the master bus.
local tracks = { first }
if num_tracks > 1 then
	local added = Session:new_audio_track (2, 2, nil, num_tracks - 1, "Copy", ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, false)
	if added:size () ~= num_tracks - 1 then fail ("cannot add the tracks") end
	for track in added:iter () do tracks[#tracks + 1] = track end
end
local master_in = Session:master_out ():input ()
for i, track in ipairs (tracks) do
	if i > 1 then
		local copy = ARDOUR.RegionFactory.clone_region (region, false, false)
		track:playlist ():add_region (copy, region:position (), 1, false)
		if track:playlist ():n_regions () ~= 1 then fail ("cannot copy the test signal to track " .. i) end
	end
	for c = 0, 1 do
		local from, to = track:output ():audio (c), master_in:audio (c):name ()
		if not from:connected_to (to) then from:connect (to) end
		if not from:connected_to (to) then fail ("track " .. i .. " does not reach the master bus") end
	end
end
master_in = nil

---------------------------------------------------------------------------
-- The instances, PER_TRACK on every track, each in the setting.
local instances = 0
if format ~= "none" then
	for _, track in ipairs (tracks) do
		for _ = 1, per_track do
			local proc = new_plugin (format, vst3_bundle, fail)
			if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then fail ("cannot insert the plug-in") end
			apply_setting (proc, format, setting, fail, "instances")
			instances = instances + 1
		end
	end
	ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
end
print (string.format ("instances: %d tracks, %d %s instance(s) in all, setting %s, %d-sample buffers",
	#tracks, instances, format, setting, buffer))

---------------------------------------------------------------------------
-- The export, offline, timed by the wall clock.
local out_dir, out_name = out_wav:match ("^(.*)/([^/]+)%.wav$")
if not out_dir then fail ("the output must be a .wav path with a folder") end
local export = Session:simple_export ()
if not export:set_preset (preset_id) then fail ("export preset " .. preset_id .. " not found") end
export:set_folder (out_dir)
export:set_name (out_name)
export:set_range (0, seconds * RATE)
local started = ARDOUR.LuaAPI.monotonic_time ()
if not export:run_export () then fail ("the export failed") end
local took = (ARDOUR.LuaAPI.monotonic_time () - started) / 1e6
print (string.format ("instances: exported %d s in %.3f s", seconds, took))

io.stdout:flush ()
AudioEngine:stop (false)
os.exit (0)
