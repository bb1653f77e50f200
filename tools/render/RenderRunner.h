#pragma once

#include "RenderOptions.h"
#include "RenderPlan.h"

#include <ostream>

/** Renders the jobs on `jobs` threads at once, each file with a plug-in
    instance of its own restored from `state`. Writes one summary line per
    finished file to `report`, a reason per failed file to `problems`, and a
    progress bar to `problems` when `showProgress`. Returns how many files
    failed. */
int runRenderJobs (const std::vector<RenderJob>& jobs, const juce::MemoryBlock& state, const RenderOptions& options, bool showProgress,
                   std::ostream& report, std::ostream& problems);
