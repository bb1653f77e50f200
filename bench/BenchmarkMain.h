#pragma once

#include <ProductIdentity.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

/** Runs the registered benchmarks with the plug-in's data folder in a
    temporary folder of its own, never the user's. */
inline int runBenchmarksAwayFromTheUsersFolders (int argc, char** argv)
{
    const auto dataRoot = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("palimpsester-bench", {});
    dataRoot.createDirectory();
    setenv (product_identity::dataRootVariable, dataRoot.getFullPathName().toRawUTF8(), 1);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    dataRoot.deleteRecursively();
    return 0;
}
