// What one instance touches in one host block, for scripts/working-set.sh,
// which runs this under valgrind's lackey (every load and store traced).
// Two instances in one setting are prepared and run in turn for a while, as
// a host runs its tracks; then two more rounds of a block of the first and
// one of the second are processed, each block between two marker reads that
// the script finds in the trace. The script counts the 64-byte lines each
// block of the last round touched; those the second touched that the first
// had not: what each further instance brings into the cache; and those the
// second touched that its own block of the round before had not: what comes
// from further away than a cache that holds one round of all instances.
// The second instance's allocations (made while it is built and prepared)
// are written to the file ALLOCATIONS, one "ADDRESS SIZE" line each, so
// that the script can tell whose those lines are.
//
//   palimpsester_working_set_probe SETTING BUFFER ALLOCATIONS
//
// SETTING names one of the benchmarks' settings (defaults, worstSeries, ...).
#include "AllocationHooks.h"
#include "BenchSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{
struct Allocation
{
    const void* at;
    std::size_t size;
};

// The second instance's allocations, recorded by the hooks below while it
// is made and prepared; recording never allocates itself.
Allocation allocations[1 << 16];
int allocationCount = 0;

void record (void* memory, std::size_t size)
{
    if (allocationCount < (int) std::size (allocations))
        allocations[allocationCount++] = { memory, size };
}

/** Forgets a recorded allocation that is freed again. */
void forget (void* memory)
{
    for (int a = allocationCount; --a >= 0;)
        if (allocations[a].at == memory && allocations[a].size > 0)
        {
            allocations[a].size = 0;
            break;
        }
}
} // namespace

namespace
{
// Eight markers, each on a line of its own. A mark is four one-byte reads
// at offsets 0, 7, 13 and 29 of its line, a pattern the script recognises;
// their sum is stored in the line, since valgrind drops loads whose values
// go unused.
alignas (64) volatile char markers[8][64];

void mark (int which)
{
    auto& line = markers[which];
    line[63] = (char) (line[0] + line[7] + line[13] + line[29]);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s SETTING BUFFER ALLOCATIONS\n", argv[0]);
        return 2;
    }

    const bench_settings::Setting* setting = nullptr;
    for (const auto& s : bench_settings::all)
        if (std::strcmp (s.name, argv[1]) == 0)
            setting = &s;

    const auto buffer = std::atoi (argv[2]);
    if (setting == nullptr || buffer < 1 || buffer > 8192)
    {
        std::fprintf (stderr, "unknown setting %s or buffer %s\n", argv[1], argv[2]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto dataRoot = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("palimpsester-probe", {});
    dataRoot.createDirectory();
    setenv (product_identity::dataRootVariable, dataRoot.getFullPathName().toRawUTF8(), 1);

    std::unique_ptr<PluginProcessor> instances[2];
    juce::AudioBuffer<float> blocks[2];
    for (int i = 0; i < 2; ++i)
    {
        if (i == 1)
        {
            allocation_hooks::allocated = &record;
            allocation_hooks::freed = &forget;
        }

        instances[i] = std::make_unique<PluginProcessor>();
        bench_settings::apply (*instances[i], *setting);
        instances[i]->prepareToPlay (48000.0, buffer);
        allocation_hooks::allocated = nullptr;
        allocation_hooks::freed = nullptr;
        blocks[i].setSize (2, buffer);
    }

    if (auto* file = std::fopen (argv[3], "w"))
    {
        for (int a = 0; a < allocationCount; ++a)
            if (allocations[a].size > 0)
                std::fprintf (file, "%p %zu\n", allocations[a].at, allocations[a].size);
        std::fclose (file);
    }

    juce::Random random (1);
    juce::MidiBuffer midi;
    auto fill = [&] (int i) {
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < buffer; ++s)
                blocks[i].setSample (c, s, random.nextFloat() - 0.5f);
    };

    // A quarter of a second in turn, then two rounds of one block each
    // between markers.
    for (int b = 0; b < 12000 / buffer + 1; ++b)
        for (int i = 0; i < 2; ++i)
        {
            fill (i);
            instances[i]->processBlock (blocks[i], midi);
        }

    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 2; ++i)
        {
            const auto block = 2 * round + i;
            fill (i);
            mark (2 * block);
            instances[i]->processBlock (blocks[i], midi);
            mark (2 * block + 1);
        }

    dataRoot.deleteRecursively();
    return 0;
}
