// Many instances of the effect in one host, as users put it on many tracks:
// N instances (1, 2, 8, 64), each fed its own stereo noise, processed one
// after the other in every host block, as a host runs its tracks; at the
// defaults and the worst case (three stages at 120 %, 91 segments of 1 µs),
// 48 kHz, host buffers of 64 and 512 samples.
//   instance_realtime_x  seconds of audio one instance processes per second
//                        of CPU, with all N running
//   vs_one_instance      the cost of one instance among N against that of
//                        the first instance alone, measured in turns of
//                        short slices, the median of each slice's ratio
//                        (1.0: no extra cost per instance; above: each
//                        instance costs more when many run)
//   heap_kB_per_instance the memory an instance allocates for its lifetime
//                        (construction and prepare): the upper bound of
//                        what its blocks can touch
#include "AllocationHooks.h"
#include "BenchSettings.h"
#include "BenchmarkMain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

namespace
{
// What is allocated while the first instance is made and prepared.
std::atomic<std::size_t> allocatedBytes { 0 };

void countAllocation (void*, std::size_t size)
{
    allocatedBytes.fetch_add (size, std::memory_order_relaxed);
}
} // namespace

namespace
{
constexpr double sampleRate = 48000.0;

struct Track
{
    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> noise, block;
    int position = 0;

    void process (int blockSize, juce::MidiBuffer& midi)
    {
        if (position + blockSize > noise.getNumSamples())
            position = 0;

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, noise, c, position, blockSize);

        position += blockSize;
        processor->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
};

Track makeTrack (const bench_settings::Setting& setting, int blockSize, int seed)
{
    Track track;
    track.processor = std::make_unique<PluginProcessor>();
    bench_settings::apply (*track.processor, setting);
    track.processor->prepareToPlay (sampleRate, blockSize);

    // A second of noise of its own, as each track plays its own audio.
    track.noise.setSize (2, (int) sampleRate);
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < track.noise.getNumSamples(); ++i)
            track.noise.setSample (c, i, random.nextFloat() - 0.5f);

    track.block.setSize (2, blockSize);
    return track;
}

/** Seconds per block and instance of host blocks played in turn for at
    least `seconds` (whole blocks). */
double secondsPerInstanceBlock (std::vector<Track*>& tracks, int blockSize, double seconds, juce::MidiBuffer& midi)
{
    const auto start = std::chrono::steady_clock::now();
    std::int64_t blocks = 0;
    double elapsed = 0;

    while (elapsed < seconds)
    {
        for (auto* track : tracks)
            track->process (blockSize, midi);

        ++blocks;
        elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    return elapsed / (double) (blocks * (std::int64_t) tracks.size());
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void manyInstances (benchmark::State& state, const bench_settings::Setting& setting)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto instances = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto blockSeconds = blockSize / sampleRate;
    juce::MidiBuffer midi;

    std::vector<Track> tracks;
    allocatedBytes = 0;
    allocation_hooks::allocated = &countAllocation;
    tracks.push_back (makeTrack (setting, blockSize, 1));
    allocation_hooks::allocated = nullptr;
    const auto heapBytes = allocatedBytes.load();

    for (int i = 1; i < instances; ++i)
        tracks.push_back (makeTrack (setting, blockSize, i + 1));

    std::vector<Track*> all, alone { &tracks.front() };
    for (auto& track : tracks)
        all.push_back (&track);

    // Slices of the first instance alone and of all of them take turns,
    // and each slice of all is set against the slices alone on either side:
    // the machine's speed drifts by 5 to 20 % from one second to the next
    // (a virtual machine), which would land in a ratio of two measurements
    // made seconds apart, but cancels in one of neighbours.
    constexpr double aloneSeconds = 0.005, allSeconds = 0.02;
    secondsPerInstanceBlock (all, blockSize, allSeconds, midi);
    auto aloneBefore = secondsPerInstanceBlock (alone, blockSize, aloneSeconds, midi);
    std::vector<double> perInstanceBlock, ratios;

    for (auto _ : state)
    {
        const auto inTurn = secondsPerInstanceBlock (all, blockSize, allSeconds, midi);
        const auto aloneAfter = secondsPerInstanceBlock (alone, blockSize, aloneSeconds, midi);
        perInstanceBlock.push_back (inTurn);
        ratios.push_back (inTurn / (0.5 * (aloneBefore + aloneAfter)));
        aloneBefore = aloneAfter;
    }

    state.counters["instance_realtime_x"] = blockSeconds / median (perInstanceBlock);
    state.counters["vs_one_instance"] = median (ratios);
    state.counters["heap_kB_per_instance"] = (double) heapBytes / 1024.0;
}

[[maybe_unused]] const bool registered = [] {
    for (const auto* setting : { &bench_settings::defaults, &bench_settings::worstSeries })
    {
        auto* benchmark = benchmark::RegisterBenchmark ((std::string ("instances_") + setting->name).c_str(),
                                                        [setting] (benchmark::State& state) { manyInstances (state, *setting); });
        benchmark->ArgNames ({ "instances", "buffer" })->Unit (benchmark::kMillisecond)->MinTime (2.0);

        for (const auto buffer : { 64, 512 })
            for (const auto instances : { 1, 2, 8, 64 })
                benchmark->Args ({ instances, buffer });
    }
    return true;
}();
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksAwayFromTheUsersFolders (argc, argv);
}
