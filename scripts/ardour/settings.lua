-- Applies a named setting of the plug-in in Ardour, for the scripts in this
-- folder: returns a function apply_setting (proc, format, setting, fail, tag)
-- that sets the plug-in processor proc (format "lv2" or "vst3") to SETTING:
-- "default" leaves the plug-in as inserted; any other name reads
-- NAME.setting beside this file ("ID=VALUE" lines, the ID being the VST3
-- parameter name of parameters.lua, the value in plain units, # starting a
-- comment line). Each value set is printed, prefixed with tag. LV2 takes the
-- values as they are, keyed by the property symbols of the plug-in's
-- manifest; VST3 takes each as a normalised value, (value - min) / (max - min),
-- keyed by the parameter name.
local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
local parameters = dofile (script_dir .. "/parameters.lua")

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

local function find_control (insert, suffix)
	local automatable = insert:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (param, false)
		if not control:isnil () and control:name ():sub (-#suffix) == suffix then
			return control
		end
	end
	return nil
end

return function (proc, format, setting, fail, tag)
	if setting == "default" then return end
	local insert = proc:to_insert ()
	local plugin = insert:plugin (0)
	for _, p in ipairs (read_setting (setting, fail)) do
		local vst3_name, lv2_symbol, value, lo, hi = table.unpack (p)
		if format == "lv2" then
			-- JUCE's LV2 parameters are patch properties, not control
			-- ports; Ardour shows each as a property control and sends
			-- a patch:Set to the plug-in when it is set.
			local control = find_control (insert, ":" .. lv2_symbol)
			if not control then fail ("no LV2 property " .. lv2_symbol) end
			control:set_value (value, PBD.GroupControlDisposition.NoGroup)
			print (string.format ("%s:   %-14s = %g", tag, lv2_symbol, control:get_value ()))
		else
			local index = nil
			for i = 0, plugin:parameter_count () - 1 do
				if plugin:parameter_is_control (i) and plugin:parameter_label (i) == vst3_name then index = i end
			end
			if not index then fail ("no VST3 parameter " .. vst3_name) end
			ARDOUR.LuaAPI.set_processor_param (proc, index, (value - lo) / (hi - lo))
			print (string.format ("%s:   %-14s = %.6f (normalised, %g)", tag, vst3_name,
				ARDOUR.LuaAPI.get_processor_param (proc, index), value))
		end
	end
end
