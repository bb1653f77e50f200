#pragma once

#include "RenderOptions.h"

/** Which file goes where. */
struct RenderJob
{
    juce::File input, output;
};

/** Expands folders into the audio files directly inside them and gives each
    input its output: the output file itself for one input file, or the
    input's name inside the output folder. Refuses an output that is an
    input, an existing output without --overwrite, two inputs with the same
    output, and a file where a folder is needed. */
bool planRenderJobs (const RenderOptions& options, std::vector<RenderJob>& jobs, juce::String& error);
