-- The session every script in this folder works in, on Ardour's Dummy
-- backend: returns { open = ..., test_track = ... }.
--
--   open (session_dir, fail, options) loads the session in SESSION_DIR (named
--     after its folder unless options.name is given), or creates it at
--     options.create_rate; with options.buffer the engine runs buffers of
--     that size, and the session is checked to run them.
--   test_track (fail) is the session's track "Test", which must hold one
--     region (the test signal).
local M = {}

function M.open (session_dir, fail, options)
	options = options or {}
	ARDOUR.config ():set_hide_dummy_backend (false)
	if not AudioEngine:set_backend ("None (Dummy)", "", "") then fail ("no Dummy backend") end
	local buffer = options.buffer
	if buffer and AudioEngine:set_buffer_size (buffer) ~= 0 then fail ("cannot set buffer size " .. buffer) end
	local name = options.name or session_dir:match ("([^/]+)/*$")
	if options.create_rate then
		if not create_session (session_dir, name, options.create_rate) then fail ("cannot create session " .. session_dir) end
	elseif not load_session (session_dir, name) then
		fail ("cannot load session " .. session_dir)
	end
	if buffer and Session:get_block_size () ~= buffer then
		fail (string.format ("the engine runs %d-sample buffers, not %d", Session:get_block_size (), buffer))
	end
end

function M.test_track (fail)
	local route = Session:route_by_name ("Test")
	if route:isnil () or route:to_track ():playlist ():n_regions () ~= 1 then fail ("no track with one region") end
	return route:to_track ()
end

return M
