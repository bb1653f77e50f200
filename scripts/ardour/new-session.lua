-- Creates a session for the scripts that export through Ardour
-- (scripts/ardour/exports.sh): 48 kHz on the Dummy backend, one stereo track
-- "Test" whose input is left unconnected, and the test signal on it from
-- POSITION (a sample of the timeline, 0 when not given).
--
--   ardour7-lua new-session.lua SESSION_DIR BUFFER LEFT_WAV RIGHT_WAV [POSITION]
--
-- LEFT_WAV and RIGHT_WAV are the two channels of the test signal as mono
-- files. The session is saved and closed, and scripts/ardour/bounce.lua loads
-- it in a process of its own, as a project is opened again.

local session_dir, buffer, left_wav, right_wav = arg[1], tonumber (arg[2]), arg[3], arg[4]
local position = tonumber (arg[5] or "0")
local RATE = 48000

local function fail (msg)
	io.stderr:write ("new-session: ERROR: " .. msg .. "\n")
	os.exit (1)
end

if not right_wav or not buffer or not position or position < 0 or position % 1 ~= 0 then
	fail ("usage: new-session.lua SESSION_DIR BUFFER LEFT_WAV RIGHT_WAV [POSITION]")
end

local function read_file (path)
	local f = io.open (path, "rb")
	if not f then fail ("cannot read " .. path) end
	local data = f:read ("a")
	f:close ()
	return data
end

local function write_file (path, data)
	local f = io.open (path, "wb")
	if not f or not f:write (data) then fail ("cannot write " .. path) end
	f:close ()
end

-- The length in samples of a WAV file: the size of its data chunk over the
-- bytes per frame of its fmt chunk.
local function wav_frames (data)
	local pos, bytes_per_frame = 13, nil
	while pos + 7 <= #data do
		local id = data:sub (pos, pos + 3)
		local size = string.unpack ("<I4", data, pos + 4)
		if id == "fmt " then
			bytes_per_frame = string.unpack ("<I2", data, pos + 8 + 12)
		elseif id == "data" then
			if not bytes_per_frame then fail ("WAV data before its fmt chunk") end
			return size // bytes_per_frame
		end
		pos = pos + 8 + size + (size % 2)
	end
	fail ("no data chunk in WAV file")
end

---------------------------------------------------------------------------
-- The session and its track.
local script_dir = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
dofile (script_dir .. "/dummy-session.lua").open (session_dir, fail, { buffer = buffer, create_rate = RATE })
local name = session_dir:match ("([^/]+)/*$")
local tracks = Session:new_audio_track (2, 2, nil, 1, "Test", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, false)
if tracks:size () ~= 1 then fail ("cannot add a track") end
-- Ardour connects a new track's outputs to the master bus in a thread of its
-- own, which may not have run yet: saved before it has, the session keeps a
-- track that reaches nothing, and exports silence. Connect them here.
local outputs, master_in = tracks:front ():output (), Session:master_out ():input ()
for c = 0, 1 do
	local from, to = outputs:audio (c), master_in:audio (c):name ()
	if not from:connected_to (to) and from:connect (to) ~= 0 then fail ("cannot connect the track to the master bus") end
	if not from:connected_to (to) then fail ("the track is not connected to the master bus") end
end
outputs, master_in = nil, nil
Session:save_state ("", false, false, false, false, false)
-- Lua must hold no reference to the session's objects when it closes:
-- one collected later destroys its object after the session is gone.
tracks = nil
collectgarbage ()
close_session ()

---------------------------------------------------------------------------
-- The test signal. Ardour 7.3's Lua offers no import, so the two channels go
-- into the session's audio folder as its own sources, and the saved state gets
-- the sources, a whole-file region and that region at POSITION in the
-- track's playlist, as a recorded take moved there would have them.
local audio_dir = session_dir .. "/interchange/" .. name .. "/audiofiles/"
local left, right = read_file (left_wav), read_file (right_wav)
local frames = wav_frames (left)
if wav_frames (right) ~= frames then fail ("the two channels differ in length") end
write_file (audio_dir .. "Test-L.wav", left)
write_file (audio_dir .. "Test-R.wav", right)

local state_file = session_dir .. "/" .. name .. ".ardour"
local xml = read_file (state_file)
local counter = tonumber (xml:match ('<Session [^>]-id%-counter="(%d+)"'))
if not counter then fail ("no id-counter in " .. state_file) end
local src_l, src_r, whole_id, region_id = counter + 1, counter + 2, counter + 3, counter + 4
-- Ardour 7 stores times in superclock ticks, 282240000 a second; a region's
-- length holds its position on the timeline after the "@".
local ticks = 282240000 // RATE
local whole_length = string.format ("a%d@a0", frames * ticks)
local placed_length = string.format ("a%d@a%d", frames * ticks, position * ticks)

local function region_xml (rname, id, whole, length)
	return string.format (
		'<Region name="%s" muted="0" opaque="1" locked="0" video-locked="0" automatic="%d" whole-file="%d"'
		.. ' import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0"'
		.. ' position-locked="0" valid-transients="0" start="a0" length="%s" sync-position="a0"'
		.. ' ancestral-start="a0" ancestral-length="a0@a0" stretch="1" shift="1" layering-index="0" tags=""'
		.. ' contents="0" envelope-active="0" default-fade-in="0" default-fade-out="0" fade-in-active="0"'
		.. ' fade-out-active="0" scale-amplitude="1" id="%d" type="audio" first-edit="nothing"'
		.. ' source-0="%d" source-1="%d" master-source-0="%d" master-source-1="%d" channels="2"/>',
		rname, whole and 1 or 0, whole and 1 or 0, length, id, src_l, src_r, src_l, src_r)
end

-- Replaces the single match of pattern; replace receives its captures.
local function replace_once (text, pattern, replace)
	local out, n = text:gsub (pattern, replace, 1)
	if n ~= 1 then fail ("the saved session has no " .. pattern) end
	return out
end

xml = replace_once (xml, 'id%-counter="%d+"', function ()
	return string.format ('id-counter="%d"', counter + 10)
end)
xml = replace_once (xml, "<Sources/>", function ()
	local source = '    <Source name="%s" type="audio" flags="" id="%d" natural-position="a0"'
		.. ' captured-for="Test" channel="0" origin="" gain="1"/>\n'
	return "<Sources>\n" .. string.format (source, "Test-L.wav", src_l)
		.. string.format (source, "Test-R.wav", src_r) .. "  </Sources>"
end)
xml = replace_once (xml, "<Regions/>", function ()
	return "<Regions>\n    " .. region_xml ("Test", whole_id, true, whole_length) .. "\n  </Regions>"
end)
xml = replace_once (xml, '(<Playlist [^>]-name="Test" [^>]-)/>', function (open_tag)
	return open_tag .. ">\n      " .. region_xml ("Test.1", region_id, false, placed_length) .. "\n    </Playlist>"
end)
write_file (state_file, xml)
print (string.format ("new-session: %s, %d-sample buffers, test signal of %d samples at %d",
	session_dir, buffer, frames, position))
