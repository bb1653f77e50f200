// CPU cost of block processing, stereo, through `processBlock` as a host
// drives it (the internal 64-sample blocks and their FIFO included), for
// host buffers of 32, 64, 512 and 2048 samples at 44.1 and 48 kHz.
//   realtime_x         seconds of audio processed per second spent inside
//                      processBlock: the plug-in's own cost
//   cpu_ms_per_audio_s milliseconds spent inside processBlock per second
//                      of audio
//   loop_realtime_x    the same for the whole benchmark loop, which also
//                      copies each block of input in and reads the clock
//                      around every call: what the benchmark costs on top
//                      shows as the difference (a few per cent at 32
//                      samples, nothing measurable at 2048)
//   mean_block_us      mean wall time of one processBlock call
//   p999_block_us      the 99.9th percentile of the calls
//   worst_block_us     the longest single call: a host's deadline is per
//                      block, so a spike matters even when the mean is low.
//                      On a shared machine the worst call includes the
//                      operating system's preemptions (milliseconds); the
//                      percentile shows the code's own spikes.
// Each call is timed by the processor's time-stamp counter where there is
// one (a few nanoseconds a reading; the system clock costs some 50 ns in a
// virtual machine, a few per cent of a 32-sample block), converted to
// microseconds against the steady clock over the whole run.
// Settings: the defaults, the worst case in series and in parallel (three
// stages at 120 %, 91 segments of 1 µs), and one factory preset of each
// category. The "jumpEveryBlock" cases play the defaults and the worst case
// to a host whose play head jumps somewhere else in every block, the most
// restarts a host can ask for, at up to 768 kHz with 16-sample buffers. PALIMPSESTER_BENCH_LANES=4 keeps the kernels to four lanes, as
// on a processor without AVX2; =1 runs the scalar code only.
#include <PluginProcessor.h>
#include <ProductIdentity.h>
#include <benchmark/benchmark.h>
#include "BenchSettings.h"
#include "BenchmarkMain.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
 #include <x86intrin.h>
#endif

namespace
{
using bench_settings::apply;
using bench_settings::Setting;

/** A cheap, steadily rising tick count. */
inline std::uint64_t ticks() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    return __rdtsc();
#else
    return (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

/** A rolling transport whose position lands somewhere else in every block. */
struct JumpingPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (time);
        return info;
    }

    juce::int64 time = 0;
};

void processAudio (benchmark::State& state, const Setting& setting, bool jumpEveryBlock = false)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto* lanes = std::getenv ("PALIMPSESTER_BENCH_LANES");
    juce::vorn_dsp::simd::widestAllowed() = lanes != nullptr ? std::atoi (lanes) : 8;
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    PluginProcessor processor;
    apply (processor, setting);
    JumpingPlayHead head;
    if (jumpEveryBlock)
        processor.setPlayHead (&head);
    processor.prepareToPlay (sampleRate, blockSize);

    // One second of noise, played in a loop: copying a block in is what a
    // host does too, and it costs far less than pausing the clock would.
    juce::AudioBuffer<float> noise (2, (int) sampleRate);
    juce::Random random (42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    std::vector<std::uint64_t> durations;
    durations.reserve (1 << 22);
    const auto runStart = std::chrono::steady_clock::now();
    const auto runStartTicks = ticks();

    for (auto _ : state)
    {
        if (position + blockSize > noise.getNumSamples())
            position = 0;

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, position, blockSize);

        position += blockSize;
        head.time += 1000003;
        const auto start = ticks();
        processor.processBlock (buffer, midi);
        durations.push_back (ticks() - start);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto blockSeconds = blockSize / sampleRate;
    state.counters["loop_realtime_x"] = benchmark::Counter (blockSeconds, benchmark::Counter::kIsIterationInvariantRate);
    const auto runMicroseconds = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - runStart).count();
    const auto microsecondsPerTick = runMicroseconds / (double) std::max<std::uint64_t> (1, ticks() - runStartTicks);

    if (! durations.empty())
    {
        double total = 0;
        for (const auto d : durations)
            total += (double) d;

        const auto audioSeconds = blockSeconds * (double) durations.size();
        const auto processSeconds = total * microsecondsPerTick * 1.0e-6;
        state.counters["realtime_x"] = audioSeconds / processSeconds;
        state.counters["cpu_ms_per_audio_s"] = 1000.0 * processSeconds / audioSeconds;

        const auto p999 = durations.begin() + (long) ((double) (durations.size() - 1) * 0.999);
        std::nth_element (durations.begin(), p999, durations.end());
        state.counters["mean_block_us"] = total / (double) durations.size() * microsecondsPerTick;
        state.counters["p999_block_us"] = (double) *p999 * microsecondsPerTick;
        state.counters["worst_block_us"] = (double) *std::max_element (p999, durations.end()) * microsecondsPerTick;
    }

    processor.setPlayHead (nullptr);
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& setting : bench_settings::all)
    {
        auto* benchmark =
            benchmark::RegisterBenchmark (setting.name, [&setting] (benchmark::State& state) { processAudio (state, setting); });
        benchmark->ArgNames ({ "rate", "buffer" })->Unit (benchmark::kMicrosecond);

        for (const auto rate : { 44100, 48000 })
            for (const auto buffer : { 32, 64, 512, 2048 })
                benchmark->Args ({ rate, buffer });
    }

    for (const auto* setting : { &bench_settings::defaults, &bench_settings::worstSeries })
    {
        auto* benchmark = benchmark::RegisterBenchmark ((std::string ("jumpEveryBlock_") + setting->name).c_str(),
                                                        [setting] (benchmark::State& state) { processAudio (state, *setting, true); });
        benchmark->ArgNames ({ "rate", "buffer" })->Unit (benchmark::kMicrosecond);
        benchmark->Args ({ 48000, 16 })->Args ({ 48000, 512 })->Args ({ 768000, 16 })->Args ({ 768000, 512 });
    }
    return true;
}();
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksAwayFromTheUsersFolders (argc, argv);
}
