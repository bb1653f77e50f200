ardour {
	["type"]    = "dsp",
	name        = "Palimpsester check capture",
	category    = "Utility",
	license     = "MIT",
	author      = "Quillmark",
	description = [[Passes stereo audio through unchanged and keeps what passes while the transport rolls, for scripts/ardour-reverse.sh.]]
}

-- A Lua DSP processor for the reverse-playback check: scripts/ardour-reverse.sh
-- puts this file in the private configuration's scripts folder, and
-- scripts/ardour/reverse.lua inserts it where it listens and reads its
-- shared memory afterwards. That memory holds a header of HEADER ints
-- (frames captured, process cycles captured, the transport position of the
-- first and of the last captured cycle, the capacity in frames) and then the
-- two channels one after the other, CAPACITY frames each.
local HEADER = 8
local CAPACITY = 48000 * 12

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_init (rate)
	self:shmem ():allocate (HEADER + 2 * CAPACITY)
	self:shmem ():clear ()
	self:shmem ():to_int (0):array ()[5] = CAPACITY
end

function dsp_run (ins, outs, n_samples)
	for c = 1, 2 do
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	if not Session:transport_rolling () then return end
	local shmem = self:shmem ()
	local frames = shmem:atomic_get_int (0)
	local take = math.min (n_samples, CAPACITY - frames)
	if take <= 0 then return end
	for c = 1, 2 do
		ARDOUR.DSP.copy_vector (shmem:to_float (HEADER + (c - 1) * CAPACITY + frames), outs[c], take)
	end
	local header = shmem:to_int (0):array ()
	local position = Session:transport_sample ()
	if header[2] == 0 then header[3] = position end
	header[4] = position
	header[2] = header[2] + 1
	shmem:atomic_set_int (0, frames + take)
end
