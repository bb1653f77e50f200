// Many instances of the effect in one host, as users put it on many tracks:
// N instances (1, 2, 8, 64), each fed its own stereo noise, processed one
// after the other in every host block, as a host runs its tracks; at the
// defaults and the worst case (three stages at 120 %, 91 segments of 1 µs),
// 48 kHz, host buffers of 64 and 512 samples.
//   instance_realtime_x  seconds of audio one instance processes per second
//                        of CPU, with all N running
//   vs_one_instance      the cost of one instance among N against that of
//                        the first instance alone, measured in the same run
//                        just before (1.0: no extra cost per instance;
//                        above: each instance costs more when many run)
//   heap_kB_per_instance the memory an instance allocates for its lifetime
//                        (construction and prepare): the upper bound of
//                        what its blocks can touch
#include "AllocationHooks.h"
#include "BenchSettings.h"
#include "BenchmarkMain.h"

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

/** Seconds of CPU per block and instance over `blocks` host blocks. */
double secondsPerInstanceBlock (std::vector<Track>& tracks, int blockSize, int blocks, juce::MidiBuffer& midi)
{
    const auto start = std::chrono::steady_clock::now();

    for (int b = 0; b < blocks; ++b)
        for (auto& track : tracks)
            track.process (blockSize, midi);

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return seconds / (double) (blocks * (int) tracks.size());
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

    // The first instance alone, warm, then all of them.
    const auto blocksAlone = std::max (100, (int) (0.5 / blockSeconds));
    std::vector<Track> alone;
    alone.push_back (std::move (tracks.front()));
    secondsPerInstanceBlock (alone, blockSize, blocksAlone / 4, midi);
    const auto aloneSeconds = secondsPerInstanceBlock (alone, blockSize, blocksAlone, midi);
    tracks.front() = std::move (alone.front());

    double total = 0;
    std::int64_t measured = 0;

    for (auto _ : state)
    {
        total += secondsPerInstanceBlock (tracks, blockSize, 1, midi);
        ++measured;
    }

    const auto perInstanceBlock = total / (double) std::max<std::int64_t> (1, measured);
    state.counters["instance_realtime_x"] = blockSeconds / perInstanceBlock;
    state.counters["vs_one_instance"] = perInstanceBlock / aloneSeconds;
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
