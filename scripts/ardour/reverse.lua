-- Plays a session made by scripts/ardour/new-session.lua forwards or
-- backwards in real time, with the plug-in on its track and a second track
-- that plays the same region with its polarity inverted, so that the master
-- bus carries the plug-in's output minus the dry signal; driven by
-- scripts/ardour-reverse.sh.
--
--   ardour7-lua reverse.lua SESSION_DIR FORMAT SETTING DIRECTION START SECONDS OUT_PREFIX [VST3_BUNDLE]
--
-- FORMAT is lv2 or vst3, SETTING default or the name of a setting file (see
-- settings.lua), DIRECTION forward or reverse (speed 1 or -1), START the
-- sample the transport is located to, SECONDS how long it rolls. Three
-- capture processors (capture-dsp.lua, which the shell script installs) keep
-- what passes while the transport rolls: on the track before the plug-in
-- ("pre", the dry signal as the plug-in hears it), on the track after it
-- ("post") and at the start of the master bus ("master"). Each is written
-- as OUT_PREFIX-NAME.raw, stereo interleaved 32-bit float, and described by
-- a line "reverse: capture NAME FRAMES CYCLES FIRST_POSITION LAST_POSITION".

local session_dir, format, setting, direction = arg[1], arg[2], arg[3], arg[4]
local start, seconds, out_prefix, vst3_bundle = tonumber (arg[5]), tonumber (arg[6]), arg[7], arg[8]
local speed = ({ forward = 1, reverse = -1 })[direction or ""]

local function fail (msg)
	io.stderr:write ("reverse: ERROR: " .. msg .. "\n")
	os.exit (1)
end

if not out_prefix or not speed or not start or not seconds or (format ~= "lv2" and format ~= "vst3") then
	fail ("usage: reverse.lua SESSION_DIR lv2|vst3 SETTING forward|reverse START SECONDS OUT_PREFIX [VST3_BUNDLE]")
end

-- ardour7-lua sets no arg[0]: this file's own path tells its folder.
local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
local new_plugin = dofile (script_dir .. "/new-plugin.lua")
local apply_setting = dofile (script_dir .. "/settings.lua")
local dummy_session = dofile (script_dir .. "/dummy-session.lua")
local CAPTURE = "Palimpsester check capture"
local HEADER = 8 -- as in capture-dsp.lua

---------------------------------------------------------------------------
-- The session, on the Dummy backend, which runs in real time.
dummy_session.open (session_dir, fail)
local track = dummy_session.test_track (fail)
local region = nil
for r in track:playlist ():region_list ():iter () do region = r end

-- The dry track: a copy of the region at the same place, polarity inverted
-- on both channels, into the master bus.
local added = Session:new_audio_track (2, 2, nil, 1, "Dry", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, false)
if added:size () ~= 1 then fail ("cannot add the dry track") end
local dry = added:front ()
added = nil
local master_in = Session:master_out ():input ()
for c = 0, 1 do
	local from, to = dry:output ():audio (c), master_in:audio (c):name ()
	if not from:connected_to (to) then from:connect (to) end
	if not from:connected_to (to) then fail ("cannot connect the dry track to the master bus") end
	if not track:output ():audio (c):connected_to (to) then fail ("the track does not reach the master bus") end
end
master_in = nil
dry:playlist ():add_region (ARDOUR.RegionFactory.clone_region (region, true, false), region:position (), 1, false, 0, 0, false)
for c = 0, 1 do dry:phase_control ():set_phase_invert (c, true) end
if dry:playlist ():n_regions () ~= 1 or not dry:phase_control ():inverted (0) or not dry:phase_control ():inverted (1) then
	fail ("the dry track has no region or is not inverted")
end

---------------------------------------------------------------------------
-- The plug-in and the capture processors: pre, plug-in, post on the track;
-- one at the start of the master bus.
local function new_capture ()
	local proc = ARDOUR.LuaAPI.new_luaproc (Session, CAPTURE)
	if proc:isnil () then fail ("no Lua processor '" .. CAPTURE .. "' (is capture-dsp.lua installed?)") end
	return proc
end
local plugin = new_plugin (format, vst3_bundle, fail)
local pre, post, master = new_capture (), new_capture (), new_capture ()
if track:add_processor_by_index (plugin, 0, nil, true) ~= 0 then fail ("cannot insert the plug-in") end
if track:add_processor_by_index (pre, 0, nil, true) ~= 0 then fail ("cannot insert the pre capture") end
if track:add_processor_by_index (post, 2, nil, true) ~= 0 then fail ("cannot insert the post capture") end
if Session:master_out ():add_processor_by_index (master, 0, nil, true) ~= 0 then fail ("cannot insert the master capture") end
apply_setting (plugin, format, setting, fail, "reverse")

local chain, i = {}, 0
while true do
	local p = track:nth_processor (i)
	if p:isnil () then break end
	chain[#chain + 1] = p:display_name ()
	i = i + 1
end
print ("reverse: track chain: " .. table.concat (chain, ", "))
print (string.format ("reverse: %s plug-in latency %d samples", format, plugin:to_insert ():signal_latency ()))

---------------------------------------------------------------------------
-- Locate, roll at the speed for the time asked, stop.
ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
Session:request_locate (start, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
for _ = 1, 250 do
	if Session:transport_sample () == start and not Session:transport_rolling () then break end
	ARDOUR.LuaAPI.usleep (20000)
end
if Session:transport_sample () ~= start then fail ("the transport did not locate to " .. start) end
-- Let the disk readers refill after the locate.
ARDOUR.LuaAPI.usleep (500000)
-- The speed first: the roll then starts in that direction.
Session:request_transport_speed (speed, ARDOUR.TransportRequestSource.TRS_UI)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000 / 2))
print (string.format ("reverse: rolling %s at speed %g, position %d", tostring (Session:transport_rolling ()),
	Session:actual_speed (), Session:transport_sample ()))
ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000 / 2))
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
for _ = 1, 100 do
	ARDOUR.LuaAPI.usleep (20000)
	if not Session:transport_rolling () then break end
end
ARDOUR.LuaAPI.wait_for_process_callback (4, 1000)

---------------------------------------------------------------------------
-- The captures, as raw files.
local function write_capture (proc, tag)
	local shmem = proc:to_insert ():plugin (0):to_luaproc ():shmem ()
	local header = shmem:to_int (0):array ()
	local frames, capacity = header[1], header[5]
	print (string.format ("reverse: capture %s %d %d %d %d", tag, frames, header[2], header[3], header[4]))
	local left = shmem:to_float (HEADER):array ()
	local right = shmem:to_float (HEADER + capacity):array ()
	local parts = {}
	for k = 1, frames do parts[k] = string.pack ("<ff", left[k], right[k]) end
	local file = io.open (out_prefix .. "-" .. tag .. ".raw", "wb")
	if not file or not file:write (table.concat (parts)) then fail ("cannot write " .. out_prefix .. "-" .. tag .. ".raw") end
	file:close ()
end
write_capture (pre, "pre")
write_capture (post, "post")
write_capture (master, "master")

-- End without tearing the session down (see bounce.lua).
io.stdout:flush ()
AudioEngine:stop (false)
os.exit (0)
