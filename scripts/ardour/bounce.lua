-- Loads a session made by scripts/ardour/new-session.lua, inserts the plug-in
-- on its track with one setting and exports a range of the master bus as a
-- 32-bit float WAV; driven by scripts/ardour-bounces.sh.
--
--   ardour7-lua bounce.lua SESSION_DIR BUFFER FORMAT SETTING START END OUT_WAV PRESET_ID [VST3_BUNDLE]
--
-- FORMAT is lv2, vst3 or none (no plug-in: the dry reference), SETTING is
-- default or the name of a setting file beside this script (busy for
-- busy.setting; see settings.lua), START and END are sample positions, PRESET_ID names the
-- export preset (float WAV at the session rate, no dither, no normalising)
-- that the shell script puts in the private configuration folder. With
-- VST3_BUNDLE, the VST3 plug-in Ardour lists must be the one in that bundle.
--
-- One export per process: Ardour's Lua export code can crash when a process
-- runs several, and this one ends without tearing the session down (below).

local session_dir, buffer, format, setting = arg[1], tonumber (arg[2]), arg[3], arg[4]
local range_start, range_end = tonumber (arg[5]), tonumber (arg[6])
local out_wav, preset_id, vst3_bundle = arg[7], arg[8], arg[9]


local function fail (msg)
	io.stderr:write ("bounce: ERROR: " .. msg .. "\n")
	os.exit (1)
end

if not preset_id or not buffer or not range_start or not range_end or range_end <= range_start then
	fail ("usage: bounce.lua SESSION_DIR BUFFER FORMAT SETTING START END OUT_WAV PRESET_ID [VST3_BUNDLE]")
end

-- ardour7-lua sets no arg[0]: this file's own path tells its folder.
local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
local new_plugin = dofile (script_dir .. "/new-plugin.lua")
local apply_setting = dofile (script_dir .. "/settings.lua")
local dummy_session = dofile (script_dir .. "/dummy-session.lua")

---------------------------------------------------------------------------
-- The session, on the Dummy backend with the requested buffer size.
dummy_session.open (session_dir, fail, { buffer = buffer })
local track = dummy_session.test_track (fail)
local master_in = Session:master_out ():input ()
for c = 0, 1 do
	if not track:output ():audio (c):connected_to (master_in:audio (c):name ()) then
		fail ("the track's output " .. (c + 1) .. " does not reach the master bus")
	end
end
master_in = nil
for r in track:playlist ():region_list ():iter () do
	if r:position ():samples () > range_start or (r:position () + r:length ()):samples () < range_end then
		fail ("the test signal does not cover the range")
	end
	print (string.format ("bounce: the test signal lies at %d..%d", r:position ():samples (),
		(r:position () + r:length ()):samples ()))
end

---------------------------------------------------------------------------
-- The plug-in, first in the track's chain, with the requested setting.
if format ~= "none" then
	local proc = new_plugin (format, vst3_bundle, fail)
	if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then fail ("cannot insert the plug-in") end
	local insert = proc:to_insert ()
	local plugin = insert:plugin (0)
	print (string.format ("bounce: %s plug-in '%s' inserted, latency %d samples",
		format, plugin:name (), insert:signal_latency ()))

	apply_setting (proc, format, setting, fail, "bounce")
	-- Parameter changes reach the plug-in in the next process cycles.
	ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
end

-- The chain as it will run, for the log.
local chain = {}
local i = 0
while true do
	local p = track:nth_processor (i)
	if p:isnil () then break end
	chain[#chain + 1] = p:display_name ()
	i = i + 1
end
print ("bounce: track chain: " .. table.concat (chain, ", "))

---------------------------------------------------------------------------
-- Export the range from the master bus, offline (freewheeling).
local out_dir, out_name = out_wav:match ("^(.*)/([^/]+)%.wav$")
if not out_dir then fail ("the output must be a .wav path with a folder") end
local export = Session:simple_export ()
if not export:set_preset (preset_id) then fail ("export preset " .. preset_id .. " not found") end
export:set_folder (out_dir)
export:set_name (out_name)
export:set_range (range_start, range_end)
if not export:run_export () then fail ("the export failed") end
print (string.format ("bounce: exported %d..%d to %s", range_start, range_end, out_wav))

-- The file is complete: run_export returns once the export has finished and
-- its writer is closed. End here, without closing the session: in Ardour 7.3
-- destroying the SimpleExport object (when Lua collects it, at the latest
-- when the interpreter exits) frees its channel configuration twice, and the
-- process aborts with a corrupted heap (here in 4 of 10 runs with the VST3
-- plug-in, 1 of 10 without a plug-in).
-- The engine stops first: a process cycle running while the libraries'
-- static data are destroyed on exit reads freed memory.
io.stdout:flush ()
AudioEngine:stop (false)
os.exit (0)
