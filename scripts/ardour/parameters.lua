-- The plug-in's parameters as Ardour reaches them, for the scripts in this
-- folder, in host order: { VST3 parameter name (also the state document's
-- ID), LV2 symbol, plain minimum, plain maximum }. Read from the renderer's
-- listing of the plug-in's own parameter table, which host-setup.sh writes
-- and names in PALIMPSESTER_PARAMETERS: nothing here repeats the table.
local path = os.getenv ("PALIMPSESTER_PARAMETERS")
local file = path and io.open (path, "r")
if not file then error ("parameters.lua: no parameter listing (PALIMPSESTER_PARAMETERS is " .. tostring (path) .. ")") end

local parameters, columns = {}, nil
for line in file:lines () do
	local cells = {}
	for cell in (line .. "\t"):gmatch ("([^\t]*)\t") do cells[#cells + 1] = cell end
	if not columns then
		columns = {}
		for i, name in ipairs (cells) do columns[name] = i end
	elseif #cells >= 5 then
		parameters[#parameters + 1] = { cells[columns.id], cells[columns.lv2_symbol], tonumber (cells[columns.minimum]), tonumber (cells[columns.maximum]) }
	end
end
file:close ()
if #parameters == 0 then error ("parameters.lua: the listing " .. path .. " names no parameter") end
return parameters
