-- Applies a named setting of the plug-in in Ardour, for the scripts in this
-- folder: returns a function apply_setting (proc, format, setting, fail, tag)
-- that sets the plug-in processor proc (format "lv2" or "vst3") to SETTING:
-- "default" leaves the plug-in as inserted; any other name reads
-- NAME.setting beside this file ("ID=VALUE" lines, the ID being the VST3
-- parameter name of parameters.lua, the value in plain units, # starting a
-- comment line). Each value set is printed, prefixed with tag. Both formats
-- find the parameter by its name; LV2 (a control port) takes the value as it
-- is, VST3 as a normalised value, (value - min) / (max - min).
local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
local parameters = dofile (script_dir .. "/parameters.lua")
local find_control = dofile (script_dir .. "/find-control.lua")

-- The setting's values in the order of parameters.lua, as
-- { vst3 name, lv2 symbol, value, min, max }.
local function read_setting (setting, fail)
	local path = script_dir .. "/" .. setting .. ".setting"
	local file = io.open (path, "r")
	if not file then fail ("unknown setting " .. setting .. " (no " .. path .. ")") end
	local values = {}
	for line in file:lines () do
		if not line:match ("^%s*#") and line:match ("%S") then
			local id, value = line:match ("^([^=]-)%s*=%s*(%S+)%s*$")
			if not id or not tonumber (value) then fail (path .. ": cannot read the line '" .. line .. "'") end
			values[id] = tonumber (value)
		end
	end
	file:close ()
	local list = {}
	for _, p in ipairs (parameters) do
		if values[p[1]] then
			list[#list + 1] = { p[1], p[2], values[p[1]], p[3], p[4] }
			values[p[1]] = nil
		end
	end
	for id in pairs (values) do fail (path .. " names " .. id .. ", which parameters.lua does not list") end
	return list
end

return function (proc, format, setting, fail, tag)
	if setting == "default" then return end
	local plugin = proc:to_insert ():plugin (0)
	for _, p in ipairs (read_setting (setting, fail)) do
		local name, _, value, lo, hi = table.unpack (p)
		local index = find_control (plugin, name)
		if not index then fail ("no " .. format .. " parameter " .. name) end
		if format == "lv2" then
			ARDOUR.LuaAPI.set_processor_param (proc, index, value)
			print (string.format ("%s:   %-14s = %g", tag, name, ARDOUR.LuaAPI.get_processor_param (proc, index)))
		else
			ARDOUR.LuaAPI.set_processor_param (proc, index, (value - lo) / (hi - lo))
			print (string.format ("%s:   %-14s = %.6f (normalised, %g)", tag, name,
				ARDOUR.LuaAPI.get_processor_param (proc, index), value))
		end
	end
end
