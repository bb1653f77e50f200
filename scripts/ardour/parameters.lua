-- The plug-in's parameters as Ardour reaches them, for the scripts in this
-- folder: the VST3 parameter name (also the state document's ID), the LV2
-- property symbol, and the plain range that maps a VST3 normalised value.
return {
	-- vst3 name / id, lv2 symbol,     min, max
	{ "Mode",        "Mode",            0,   1 },
	{ "Tone",        "Tone",            0, 100 },
	{ "1- N Segs",   "stage1_count",    2,  91 },
	{ "1- Seg Size", "stage1_length",   1,  48 },
	{ "1- Seg Mix",  "stage1_mix",      0, 120 },
	{ "2- N Segs",   "stage2_count",    2,  91 },
	{ "2- Seg Size", "stage2_length",   1,  48 },
	{ "2- Seg Mix",  "stage2_mix",      0, 120 },
	{ "3- N Segs",   "stage3_count",    2,  91 },
	{ "3- Seg Size", "stage3_length",   1,  48 },
	{ "3- Seg Mix",  "stage3_mix",      0, 120 },
}
