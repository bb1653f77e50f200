-- Returns a function find_control (plugin, name): the number of the
-- plug-in's control named NAME among its controls, as Ardour's Lua API
-- takes it (set_processor_param, get_processor_param), or nil. For an LV2
-- that is not the port's index: every control port before it counts, the
-- outputs (latency) included.
return function (plugin, name)
	local number = 0
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (i) then
			if plugin:parameter_label (i) == name then return number end
			number = number + 1
		end
	end
	return nil
end
