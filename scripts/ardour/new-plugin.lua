-- Makes the plug-in for the scripts in this folder: returns a function
-- new_plugin (format, vst3_bundle, fail) that gives Ardour's processor for
-- the LV2 or the VST3 build ("lv2" or "vst3"), or calls fail. With
-- vst3_bundle, the VST3 plug-in Ardour lists must be the one in that bundle.
local LV2_URI = "https://quillmark.example/plugins/palimpsester"
local VST3_UID = "ABCDEF019182FAEB516D726B506C6D33"

return function (format, vst3_bundle, fail)
	local proc
	if format == "lv2" then
		proc = ARDOUR.LuaAPI.new_plugin (Session, LV2_URI, ARDOUR.PluginType.LV2, "")
	elseif format == "vst3" then
		-- Ardour loads the first VST3 plug-in with this ID: make sure it is
		-- the only one and, when asked, that it comes from the given bundle.
		local found = {}
		for info in ARDOUR.LuaAPI.list_plugins ():iter () do
			if info.type == ARDOUR.PluginType.VST3 and info.unique_id == VST3_UID then
				found[#found + 1] = info.path
			end
		end
		if #found ~= 1 then
			fail (string.format ("Ardour lists %d VST3 plug-ins with ID %s (%s)", #found, VST3_UID, table.concat (found, ", ")))
		end
		if vst3_bundle and found[1]:sub (1, #vst3_bundle + 1) ~= vst3_bundle .. "/" then
			fail ("Ardour's VST3 plug-in is " .. found[1] .. ", not the one in " .. vst3_bundle)
		end
		proc = ARDOUR.LuaAPI.new_plugin (Session, VST3_UID, ARDOUR.PluginType.VST3, "")
	else
		fail ("unknown format " .. format)
	end
	if proc:isnil () then fail ("Ardour cannot find or load the " .. format .. " plug-in") end
	return proc
end
