-- Opens a saved session whose track "Test" holds the LV2 build, as a user
-- reopens a project, and prints what the plug-in holds: "control: ID=value"
-- for what Ardour's generic controls show, then "state: FOLDER", the
-- plug-in's state as Ardour saves it again; driven by
-- scripts/ardour-old-session.sh.
--
--   ardour7-lua reopen.lua SESSION_DIR SESSION_NAME

local session_dir, session_name = arg[1], arg[2]

local function fail (msg)
	io.stderr:write ("reopen: ERROR: " .. msg .. "\n")
	os.exit (1)
end

local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
local parameters = dofile (script_dir .. "/parameters.lua")
local find_control = dofile (script_dir .. "/find-control.lua")
local dummy_session = dofile (script_dir .. "/dummy-session.lua")

dummy_session.open (session_dir, fail, { name = session_name })

local route = Session:route_by_name ("Test")
if route:isnil () then fail ("no track Test") end
local proc = route:nth_plugin (0)
if proc:isnil () then fail ("no plug-in on the track") end
local plugin = proc:to_insert ():plugin (0)

ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
for _, p in ipairs (parameters) do
	local control = find_control (plugin, p[1])
	if control then print (string.format ("control: %s=%.4f", p[1], ARDOUR.LuaAPI.get_processor_param (proc, control))) end
end

Session:save_state ("", false, false, false, false, false)
local pipe = io.popen ("ls -1dt '" .. session_dir .. "'/plugins/*/state* 2>/dev/null | head -n 1")
print ("state: " .. (pipe:read ("l") or "(none)"))
pipe:close ()

io.stdout:flush ()
AudioEngine:stop (false)
os.exit (0)
