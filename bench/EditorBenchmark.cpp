// What opening the editor costs: constructing it (which rescans the user's
// presets and pushes every label) and painting it once, then closing it.
// The first editor of a process also loads the two embedded typefaces; it
// is timed on its own before the benchmark runs.
#include <PluginProcessor.h>
#include <ProductIdentity.h>
#include <QuietX11.h>
#include <benchmark/benchmark.h>
#include <editor/PluginEditor.h>

#include <chrono>
#include <cstdio>

namespace
{
PluginProcessor* processor = nullptr;

double openPaintAndCloseMilliseconds()
{
    const auto start = std::chrono::steady_clock::now();
    {
        PluginEditor editor (*processor);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelAt (275, 275));
    }
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

void openPaintAndClose (benchmark::State& state)
{
    for (auto _ : state)
    {
        PluginEditor editor (*processor);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelAt (275, 275));
    }
}

BENCHMARK (openPaintAndClose)->Unit (benchmark::kMillisecond);
} // namespace

// The plug-in's data folder goes to a temporary folder, not the user's own.
int main (int argc, char** argv)
{
    const auto dataRoot =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("palimpsester-editor-bench", {});
    dataRoot.createDirectory();
    setenv (product_identity::dataRootVariable, dataRoot.getFullPathName().toRawUTF8(), 1);

    quietX11Errors();
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        PluginProcessor plugin;
        processor = &plugin;

        std::printf ("first editor of the process (typefaces loaded): %.1f ms\n", openPaintAndCloseMilliseconds());
        std::printf ("second editor: %.1f ms\n", openPaintAndCloseMilliseconds());

        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    dataRoot.deleteRecursively();
    return 0;
}
