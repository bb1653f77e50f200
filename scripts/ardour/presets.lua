-- Inserts the plug-in into a new session and checks Ardour's preset list for
-- it, then loads presets from that list as a user would; driven by
-- scripts/ardour-presets.sh.
--
--   ardour7-lua presets.lua SESSION_DIR FORMAT NAMES_FILE VST3_BUNDLE LOAD...
--
-- FORMAT is lv2 or vst3; NAMES_FILE holds the preset names Ardour must list,
-- one a line; the VST3 plug-in Ardour lists must be the one in VST3_BUNDLE;
-- each LOAD is a preset name to load. Prints "listed: NAME" or
-- "missing: NAME" for every name, then for every loaded preset
-- "loaded: NAME" followed by the values the plug-in then holds, as
-- "value: ID=plain value" lines read from Ardour's parameters (the LV2's
-- control ports in plain units, the VST3's normalised).

local session_dir, format, names_file, vst3_bundle = arg[1], arg[2], arg[3], arg[4]
local loads = {}
for i = 5, #arg do loads[#loads + 1] = arg[i] end

local function fail (msg)
	io.stderr:write ("presets: ERROR: " .. msg .. "\n")
	os.exit (1)
end

if not names_file or #loads == 0 then
	fail ("usage: presets.lua SESSION_DIR FORMAT NAMES_FILE VST3_BUNDLE LOAD...")
end

-- ardour7-lua sets no arg[0]: this file's own path tells its folder.
local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
local parameters = dofile (script_dir .. "/parameters.lua")
local new_plugin = dofile (script_dir .. "/new-plugin.lua")
local find_control = dofile (script_dir .. "/find-control.lua")
local dummy_session = dofile (script_dir .. "/dummy-session.lua")

dummy_session.open (session_dir, fail, { create_rate = 48000 })
local tracks = Session:new_audio_track (2, 2, nil, 1, "Test", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, false)
if tracks:size () ~= 1 then fail ("cannot add a track") end
local proc = new_plugin (format, vst3_bundle, fail)
if tracks:front ():add_processor_by_index (proc, 0, nil, true) ~= 0 then fail ("cannot insert the plug-in") end
local plugin = proc:to_insert ():plugin (0)

-- The list, as the plug-in's preset menu in Ardour's window shows it.
for line in io.lines (names_file) do
	if line ~= "" then
		print ((plugin:preset_by_label (line) and "listed: " or "missing: ") .. line)
	end
end

for _, preset in ipairs (loads) do
	local record = plugin:preset_by_label (preset)
	if not record then fail ("Ardour lists no preset " .. preset) end
	if not plugin:load_preset (record) then fail ("Ardour could not load " .. preset) end
	-- The plug-in takes a choice made off its message thread within a tenth
	-- of a second; the engine runs meanwhile.
	ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
	os.execute ("sleep 0.5")
	print ("loaded: " .. preset)

	for _, p in ipairs (parameters) do
		local id, lo, hi = p[1], p[3], p[4]
		local control = find_control (plugin, id)
		if control then
			local value = ARDOUR.LuaAPI.get_processor_param (proc, control)
			if format == "vst3" then value = lo + (hi - lo) * value end
			print (string.format ("value: %s=%.4f", id, value))
		end
	end
end

-- End without tearing the session down (see bounce.lua).
io.stdout:flush ()
AudioEngine:stop (false)
os.exit (0)
