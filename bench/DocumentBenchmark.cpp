// Time to restore a state document or load a preset from outside, for the
// plug-in's own documents and for documents crafted to crash or freeze a
// reader: deep nesting hidden behind comments, a megabyte of references,
// thousands of attributes. Each is restored into a processor as a host's
// restore does it (a preset load reads the same bytes through the same
// reader). Reported per document: the time of one restore (the Time
// column, in milliseconds), its size and whether it was accepted. Every restore of a document
// of at most 1 MiB must take under 50 ms.
#include <PluginProcessor.h>
#include <ProductIdentity.h>
#include <benchmark/benchmark.h>
#include "BenchmarkMain.h"

#include <cstdlib>

namespace
{
void restore (benchmark::State& state, const juce::File& file)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        std::abort();

    PluginProcessor processor;
    bool accepted = false;

    for (auto _ : state)
        accepted = processor.setFromStateData (bytes.getData(), (int) bytes.getSize());

    state.counters["kib"] = (double) bytes.getSize() / 1024.0;
    state.counters["accepted"] = accepted ? 1 : 0;
}

[[maybe_unused]] const bool registered = [] {
    const auto corpus = juce::File (PALIMPSESTER_FUZZ_CORPUS).getChildFile ("StateDocument");
    for (const auto* pattern : { "Funboi.state", "hostile_*.state" })
        for (const auto& file : corpus.findChildFiles (juce::File::findFiles, false, pattern))
            benchmark::RegisterBenchmark (file.getFileNameWithoutExtension().toRawUTF8(), [file] (benchmark::State& state) {
                restore (state, file);
            })->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksAwayFromTheUsersFolders (argc, argv);
}
