#pragma once

namespace juce::vorn_dsp
{

/** The memory a stage works in while it processes a batch and keeps nothing
    in between: the segment values, the captured samples framed for the
    cubics, the cubics' tables and one batch's output. The stages of an
    effect take turns with one such area, and the effects of a process lend
    each other theirs (see ScratchPool), so that a host running many
    instances one after the other works in the same few kilobytes, which
    stay in the caches.

    Per channel, from `latency` (the samples a stage's queues hold) and
    `segmentCapacity` (the segments a batch may make): room for every
    captured sample, p0 before them and two held look-ahead points after
    them, and more that the eight-lane kernels load without using; four
    cubic rows of one entry per interval and 16 to spare; one batch's output;
    and the segments, framed by one value on each side, with lanes to spare. */
template <typename FloatType>
struct StageScratch
{
    FloatType* segments = nullptr;
    FloatType* captured = nullptr;
    FloatType* cubics = nullptr;
    FloatType* resampled = nullptr;
    int segmentStride = 0, capturedStride = 0, tableStride = 0, resampledStride = 0;

    /** The strides, not yet in memory: `at` places the layout there,
        `floats` tells how much it takes. */
    static StageScratch layout (int latency, int segmentCapacity) noexcept
    {
        StageScratch s;
        s.segmentStride = roundUp (segmentCapacity + 16);
        s.capturedStride = roundUp (latency + 27);
        s.tableStride = roundUp (latency + 16);
        s.resampledStride = roundUp (latency + 1);
        return s;
    }

    /** Floats the layout takes for `numChannels` channels. */
    size_t floats (int numChannels) const noexcept
    {
        const auto channels = (size_t) jmax (1, numChannels);
        return channels * (size_t) (segmentStride + capturedStride + 4 * tableStride + resampledStride);
    }

    /** The layout placed at `memory`, which holds `floats` floats. The
        areas a batch uses most (the captured samples and the cubics) come
        first, each channel's rows next to each other. */
    StageScratch at (FloatType* memory, int numChannels) const noexcept
    {
        const auto channels = (size_t) jmax (1, numChannels);
        auto placed = *this;
        placed.captured = memory;
        placed.cubics = placed.captured + channels * (size_t) capturedStride;
        placed.resampled = placed.cubics + channels * (size_t) (4 * tableStride);
        placed.segments = placed.resampled + channels * (size_t) resampledStride;
        return placed;
    }

    FloatType* capturedOf (int c) const noexcept { return captured + (size_t) c * (size_t) capturedStride; }
    FloatType* cubicsOf (int c) const noexcept { return cubics + (size_t) c * (size_t) (4 * tableStride); }
    FloatType* resampledOf (int c) const noexcept { return resampled + (size_t) c * (size_t) resampledStride; }
    FloatType* segmentsOf (int c) const noexcept { return segments + (size_t) c * (size_t) segmentStride; }

private:
    /** Strides in whole cache lines, so that no channel's rows share a line
        with another's. */
    static int roundUp (int n) noexcept
    {
        constexpr int lineFloats = 64 / (int) sizeof (FloatType);
        return (n + lineFloats - 1) / lineFloats * lineFloats;
    }
};

/** Scratch areas that the effects of a process lend each other for one
    block at a time. `reserve` (when an effect is prepared, never on the
    audio thread) makes sure that there are areas of the size it needs, one
    for each thread a host may process on at once; `borrow` (audio thread)
    takes a free one that is large enough, trying one flag per area and
    never waiting; whoever finds none works in memory of its own. Areas are
    made, never resized or freed while the process runs, so a borrowed
    area stays valid. One pool per float type and loaded library. */
template <typename FloatType>
class ScratchPool
{
    struct Area;

public:
    static constexpr int maxAreas = 16;

    /** Message thread: areas of at least `floats` floats for every thread
        that may process at once, as far as the pool has room. */
    static void reserve (size_t floats)
    {
        auto& pool = instance();
        const std::lock_guard<std::mutex> hold (pool.making);
        const auto wanted = (int) jlimit (1u, (unsigned) maxAreas, std::thread::hardware_concurrency());
        int fitting = 0;

        for (auto& area : pool.areas)
            if (auto* a = area.load (std::memory_order_acquire); a != nullptr && a->memory.size() >= floats)
                ++fitting;

        for (auto& area : pool.areas)
        {
            if (fitting >= wanted)
                break;

            if (area.load (std::memory_order_acquire) == nullptr)
            {
                pool.owned.push_back (std::make_unique<Area> (floats));
                area.store (pool.owned.back().get(), std::memory_order_release);
                ++fitting;
            }
        }
    }

    /** A borrowed area: its memory, or null when none was free. */
    class Loan
    {
    public:
        Loan() = default;
        Loan (Loan&& other) noexcept : area (std::exchange (other.area, nullptr)) {}
        Loan& operator= (Loan&& other) noexcept
        {
            if (this != &other)
            {
                giveBack();
                area = std::exchange (other.area, nullptr);
            }
            return *this;
        }
        ~Loan() { giveBack(); }

        FloatType* memory() const noexcept { return area != nullptr ? area->memory.data() : nullptr; }

    private:
        friend class ScratchPool;
        explicit Loan (Area* a) noexcept : area (a) {}

        void giveBack() noexcept
        {
            if (area != nullptr)
                std::exchange (area, nullptr)->busy.store (false, std::memory_order_release);
        }

        Area* area = nullptr;
    };

    /** Audio thread, never waits: the first free area of at least `floats`
        floats, which the loan holds until it goes. The first areas are
        tried first, so a thread that runs effects one after the other keeps
        working in the same one. */
    static Loan borrow (size_t floats) noexcept
    {
        for (auto& slot : instance().areas)
        {
            auto* area = slot.load (std::memory_order_acquire);

            if (area == nullptr)
                break;

            if (area->memory.size() >= floats && ! area->busy.load (std::memory_order_relaxed)
                && ! area->busy.exchange (true, std::memory_order_acquire))
                return Loan (area);
        }

        return {};
    }

private:
    struct Area
    {
        explicit Area (size_t floats) : memory (floats, FloatType (0)) {}
        alignas (64) std::atomic<bool> busy { false };
        std::vector<FloatType> memory;
    };

    static ScratchPool& instance()
    {
        static ScratchPool pool;
        return pool;
    }

    std::atomic<Area*> areas[maxAreas] {};
    std::mutex making;
    std::vector<std::unique_ptr<Area>> owned;
};

} // namespace juce::vorn_dsp
