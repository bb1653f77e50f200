#pragma once

namespace juce::vorn_dsp
{

/** Separates a label's name from its value: ": ". */
extern const std::string prefixValueSeparator;

/** The number in fixed-point notation with exactly `precision` decimals. */
template <typename FloatType>
std::string stringFromFloat (FloatType value, int precision)
{
    std::ostringstream stream;
    stream << std::fixed << std::setprecision (precision) << value;
    return stream.str();
}

/** How a consumer reads the ramp it advances by n steps. */
enum class Read
{
    firstStep, // the value after the first step (block-rate coefficients)
    lastStep,  // the value after the last step
    everyStep  // every step's value, for consumers that follow the ramp through the block
};

/** Lets a test reach an argument's flags and queue; defined by tests only. */
struct ArgumentInternals;

// The argument classes keep their established names: "Arg" for a setting as
// the DSP holds it, "_v2" for the second generation of these classes (the
// ramped, lock-free one), which the effect's stages are written against.

/** The DSP-side copy of one setting: writers set a target on any thread, the
    audio thread advances a linear ramp towards it with `advance`, the one
    call its consumers make. Two busy flags replace locks, and nobody waits
    for them on the way of a block: a writer or a reset that finds the value
    busy parks its request in atomics, and whoever takes the flag next
    (another writer, or the audio thread at the start of its update) carries
    it out. The audio thread only tries the flags and reads the last
    published value for a block when one is held.

    With `Tracking` false the values leave unconverted; with `Tracking` true
    `trackingValue` converts each published value (percent to fraction,
    microseconds to seconds in the subclasses). */
template <typename FloatType, bool Tracking>
class FloatArg_v2
{
public:
    explicit FloatArg_v2 (FloatType initialValue = 0) : current (initialValue), target (initialValue)
    {
        tracked.store (initialValue, std::memory_order_release);
        requestedTarget.store (initialValue, std::memory_order_release);
    }

    virtual ~FloatArg_v2() = default;

    /** The label of the newest target asked for, readable on any thread. */
    virtual std::string getLabelText (int decimals) { return prefix() + stringFromFloat (requestedTarget.load(), decimals) + postfix; }

    /** Publishes the initial value; derived classes call it from their
        constructor, where the conversion of the subclass is in place. */
    void initialise (FloatType value)
    {
        current = target = value;
        stepsRemaining = 0;
        tracked.store (output (value), std::memory_order_release);
        requestedTarget.store (value, std::memory_order_release);
        settled.store (false);
    }

    /** Any thread, never waits: moves the target, starting a ramp from
        the present value when it differs; a repeated target is ignored. When
        the value is busy elsewhere the target is parked, and the holder's
        successor (at the latest the audio thread's next update) applies it. */
    void setTarget (FloatType value) noexcept
    {
        requestedTarget.store (value, std::memory_order_release);
        targetParked.store (true, std::memory_order_release);
        settled.store (false);
        applyParkedIfFree();
    }

    /** The reset sequence of the owners: ramp time for `rate`, then snap to
        the newest target. Never waits; parked like a target when a writer
        holds the value at that moment. */
    void resetForSampleRate (FloatType rate) noexcept
    {
        parkedRate.store (rate, std::memory_order_release);
        resetParked.store (true, std::memory_order_release);
        settled.store (false);
        applyParkedIfFree();
    }

    /** Preparation only: reserves the queue so that `Read::everyStep` never
        allocates. */
    void setQueueSize (int n)
    {
        busy::acquireBlocking (queueBusy, queueWaitMs);
        queue.reserve ((size_t) jmax (0, n));
        busy::release (queueBusy);
    }

    /** What `advance` gives its consumer. While it lives it holds the
        argument's queue, which `steps` views (`Read::everyStep` only); it
        lets go when it goes, or at `release`. */
    class Reading
    {
    public:
        Reading (Reading&& other) noexcept
            : atRest (other.atRest), advanced (other.advanced), value (other.value), steps (other.steps), numSteps (other.numSteps),
              owner (std::exchange (other.owner, nullptr))
        {
        }

        Reading& operator= (Reading&&) = delete;
        ~Reading() { release(); }

        void release() noexcept
        {
            if (owner != nullptr)
                std::exchange (owner, nullptr)->releaseQueue();
        }

        bool atRest = false;   // the value sat still: nothing was taken or moved
        bool advanced = false; // the ramp was advanced (false too when a flag was held elsewhere)
        FloatType value = 0;   // the value read (with everyStep the last step's)
        const FloatType* steps = nullptr;
        int numSteps = 0;

    private:
        friend class FloatArg_v2;
        Reading (bool rests, FloatType v) noexcept : atRest (rests), value (v) {}
        FloatArg_v2* owner = nullptr;
    };

    /** Audio thread, never waits: advances the ramp by up to `n` steps and
        reads it as `read` says. A setting at rest is read without taking a
        flag (each read-modify-write costs as much as a few hundred samples
        of arithmetic). When a flag is held elsewhere nothing moves and the
        last published value is read. */
    Reading advance (int n, Read read) noexcept
    {
        if (FloatType resting; isSettled (resting))
            return { true, tracked.load() };

        const bool taken = read == Read::firstStep  ? tryGetNextAndSkipSteps (n)
                           : read == Read::lastStep ? trySkipAndQueueOne (n)
                                                    : n >= 1 && tryFillQueueStepByStep (n);
        if (! taken)
            return { false, tracked.load() };

        Reading reading { false, queue.empty() ? tracked.load() : queue[(size_t) queueIndex] };
        reading.advanced = true;

        if (read == Read::everyStep && ! queue.empty())
        {
            reading.steps = queue.data();
            reading.numSteps = queueIndex + 1;
            reading.owner = this;
        }
        else
        {
            releaseQueue();
        }

        return reading;
    }

    /** Never waits, takes no flag: true, with the value it rests at, when
        no ramp runs and no request waits. Writers clear the mark after
        making their request visible; whoever holds the value sets it again
        when it leaves the value at rest. A request made while a consumer
        looks is seen at its next look, as when the flag is busy. */
    bool isSettled (FloatType& restingValue) const noexcept
    {
        if (! settled.load (std::memory_order_acquire))
            return false;

        restingValue = settledValue.load (std::memory_order_relaxed);
        return true;
    }

    /** Whether the value sits still at exactly `value`. Uses the published
        value when another thread holds the flag. */
    bool isAtRest (FloatType value) noexcept
    {
        if (FloatType resting; isSettled (resting))
            return resting == value;

        if (valueBusy.load (std::memory_order_acquire))
            return tracked.load() == output (value);

        if (! busy::tryAcquire (valueBusy))
            return tracked.load() == output (value);

        applyParked();
        const bool atRest = stepsRemaining <= 0 && current == value;
        releaseValue();
        return atRest;
    }

    /** The newest target asked for, readable on any thread. */
    FloatType requestedValue() const noexcept { return requestedTarget.load(); }

    /** The last published (converted) value, readable on any thread. */
    FloatType trackedValue() const noexcept { return tracked.load(); }

    // Views of the ramp for its owner after a reset, and for tests; only the
    // thread that advances reads them while audio runs.
    FloatType currentValue() const noexcept { return current; }
    FloatType targetValue() const noexcept { return target; }
    FloatType stepIncrement() const noexcept { return increment; }
    int stepsLeft() const noexcept { return stepsRemaining; }
    int stepsPerRamp() const noexcept { return rampLength; }

protected:
    virtual FloatType trackingValue (FloatType x) { return x; }
    virtual void _reset() {}

    FloatType output (FloatType x)
    {
        if constexpr (Tracking)
            return trackingValue (x);
        else
            return x;
    }

    std::string prefix() const { return name.empty() ? std::string() : name + prefixValueSeparator; }

    /** Replaces `text` by the label's prefix, `text` and `postfix`. Not
        called: the processor composes label texts itself. */
    void _concatPrefixPostfix (std::string& text) const { text = prefix() + text + postfix; }

private:
    friend struct ArgumentInternals;

    /** With `valueBusy` held. Callers outside the class go through
        `setTarget`, which keeps `requestedTarget` in step. */
    void setTargetWhileHeld (FloatType value) noexcept
    {
        if (value == target)
            return;

        target = value;

        if (value != current)
        {
            stepsRemaining = rampLength;
            increment = (value - current) / (FloatType) rampLength;
            settled.store (false, std::memory_order_relaxed); // a ramp runs
        }
        else
        {
            stepsRemaining = 0;
        }
    }

    /** With `valueBusy` held: adopts a new sample rate for the 0.075 s ramp. */
    void setRampTime (FloatType rate) noexcept
    {
        if (rate != sampleRate || rampSeconds != (FloatType) 0.075)
        {
            sampleRate = rate;
            rampSeconds = (FloatType) 0.075;
            rampLength = (int) std::floor (rate * rampSeconds + 1);

            if (stepsRemaining > 0)
                increment = (target - current) / (FloatType) stepsRemaining;
        }
    }

    /** With `valueBusy` held: ends a running ramp at its target. */
    void snap() noexcept
    {
        if (stepsRemaining > 0)
        {
            current = target;
            stepsRemaining = 0;
            tracked.store (output (target), std::memory_order_release);
        }

        _reset();
    }

    /** With `valueBusy` held: carries out what writers and resets parked,
        the target first, so that a reset snaps to the newest target. */
    void applyParked() noexcept
    {
        // Plain loads first: this runs for every argument in every block,
        // and a read-modify-write costs far more than a load.
        if (targetParked.load (std::memory_order_acquire) && targetParked.exchange (false, std::memory_order_acq_rel))
            setTargetWhileHeld (requestedTarget.load());

        if (resetParked.load (std::memory_order_acquire) && resetParked.exchange (false, std::memory_order_acq_rel))
        {
            setRampTime (parkedRate.load());
            snap();
        }
    }

    /** With `valueBusy` held: one step of the ramp; the last step lands on
        the target exactly. */
    void step() noexcept
    {
        if (stepsRemaining > 0)
        {
            current += increment;

            if (--stepsRemaining == 0)
                current = target;
        }
    }

    /** Block-rate read: advances the ramp by up to `n` steps and queues the
        value after the first one. On success the queue stays held. */
    bool tryGetNextAndSkipSteps (int n) noexcept
    {
        if (n < 1 || valueBusy.load (std::memory_order_acquire) || ! tryAcquireBoth())
            return false;

        queueActive = true;
        queue.clear();
        queueIndex = 0;

        if (stepsRemaining <= 0)
        {
            pushToQueue (tracked.load());
        }
        else
        {
            step();
            pushToQueue (output (current));

            for (int i = 1; i < n && stepsRemaining > 0; ++i)
                step();

            tracked.store (output (current), std::memory_order_release);
        }

        releaseValue();
        return true;
    }

    /** Per-step read: advances the ramp by up to `n` steps, queueing every
        converted value (the published one when no ramp runs). On success
        the queue stays held. */
    bool tryFillQueueStepByStep (int n) noexcept
    {
        if (! tryAcquireBoth())
            return false;

        queueActive = true;
        queue.clear();

        for (int i = 0; i < n && stepsRemaining > 0; ++i)
        {
            step();
            pushToQueue (output (current));
        }

        if (! queue.empty())
        {
            tracked.store (queue.back(), std::memory_order_release);
            queueIndex = (int) queue.size() - 1;
        }
        else
        {
            pushToQueue (tracked.load());
            queueIndex = 0;
        }

        releaseValue();
        return true;
    }

    /** Read after the last step: advances the ramp by `n` steps and queues
        the value after the last. On success the queue stays held. */
    bool trySkipAndQueueOne (int n) noexcept
    {
        if (n <= 0 || ! tryAcquireBoth())
            return false;

        queueActive = true;
        queue.clear();

        for (int i = 0; i < n - 1 && stepsRemaining > 0; ++i)
            step();

        tracked.store (output (current), std::memory_order_release);

        if (stepsRemaining > 0)
        {
            step();
            tracked.store (output (current), std::memory_order_release);
        }

        pushToQueue (tracked.load());
        queueIndex = 0;
        releaseValue();
        return true;
    }

    void releaseQueue() noexcept
    {
        queueActive = false;
        busy::release (queueBusy);
    }

    /** Takes both flags and carries out the parked requests, or takes
        nothing. */
    bool tryAcquireBoth() noexcept
    {
        if (! busy::tryAcquire (valueBusy))
            return false;

        if (! busy::tryAcquire (queueBusy))
        {
            busy::release (valueBusy);
            return false;
        }

        applyParked();
        return true;
    }

    void applyParkedIfFree() noexcept
    {
        if (busy::tryAcquire (valueBusy))
        {
            applyParked();
            releaseValue();
        }
    }

    /** Releases `valueBusy`, first marking the value settled if it rests
        and nothing waits. The mark is stored before the parked requests
        are looked at, and writers clear it after parking theirs (both in
        one total order), so a request is never hidden behind the mark. */
    void releaseValue() noexcept
    {
        if (stepsRemaining <= 0 && ! settled.load (std::memory_order_relaxed))
        {
            settledValue.store (current, std::memory_order_relaxed);
            settled.store (true);

            if (targetParked.load() || resetParked.load())
                settled.store (false);
        }

        busy::release (valueBusy);
    }

    // The queue is reserved beforehand; a value beyond its capacity is
    // dropped rather than allocated on the audio thread.
    void pushToQueue (FloatType value) noexcept
    {
        if (queue.size() < queue.capacity())
            queue.push_back (value);
    }

    // What a block reads of a setting at rest, first and together (see
    // isSettled): a host runs many instances in turn, and each brings the
    // lines its block touches into the cache again.
    std::atomic<bool> settled { false };
    std::atomic<FloatType> settledValue { 0 };
    std::atomic<FloatType> tracked { 0 };

    std::atomic<bool> valueBusy { false };
    int valueWaitMs = 1;      // not read: no writer blocks on `valueBusy`, a busy one parks its value
    bool queueActive = false; // written with the queue's state; nothing reads it
    FloatType current;
    FloatType target;
    FloatType increment = 0;
    FloatType rampSeconds = (FloatType) 0.075;
    FloatType sampleRate = 44100;
    int rampLength = 3308;
    int stepsRemaining = 0;
    std::atomic<bool> queueBusy { false };
    int queueWaitMs = 1;
    std::vector<FloatType> queue;
    int queueIndex = 0;

    // Requests parked by writers and resets that found `valueBusy` held.
    std::atomic<FloatType> requestedTarget { 0 };
    std::atomic<bool> targetParked { false };
    std::atomic<FloatType> parkedRate { 0 };
    std::atomic<bool> resetParked { false };

public:
    // The label's parts, read only to compose label texts.
    std::string name = "Value";
    std::string postfix;
};

/** A ramped percentage whose tracked value is a fraction (100 % reads 1). */
template <typename FloatType>
class PercentArg_v2 final : public FloatArg_v2<FloatType, true>
{
public:
    explicit PercentArg_v2 (FloatType initialPercent) { this->initialise (initialPercent); }

protected:
    FloatType trackingValue (FloatType x) override { return x * (FloatType) 0.01; }
};

/** A setting that is read as it stands, without ramp. */
template <typename FloatType>
struct FloatArgNoRamp_v2
{
    explicit FloatArgNoRamp_v2 (FloatType initialValue = 0) : value (initialValue) {}

    std::atomic<FloatType> value;
    std::string name = "Value";
    std::string postfix;
};

struct IntArg_v2
{
    explicit IntArg_v2 (int initialValue = 0) : value (initialValue) {}

    std::atomic<int> value;
    std::string name = "Value";
    std::string postfix;
};

/** An index into a list of names. */
struct ChoiceArg_v2
{
    explicit ChoiceArg_v2 (std::vector<std::string> choiceNames, int initialIndex = 0)
        : index (initialIndex), choices (std::move (choiceNames)), numChoices ((int) choices.size())
    {
    }

    /** The current choice's name; empty for an index outside the list. */
    const std::string& currentName() const noexcept
    {
        const auto i = index.load();
        return isPositiveAndBelow (i, numChoices) ? choices[(size_t) i] : noName;
    }

    std::atomic<int> index;
    std::vector<std::string> choices;
    int numChoices;
    std::string name = "Value";
    std::string postfix;

private:
    // A member, not a function-local static: the first use of such a static
    // registers its destructor, which allocates, and may come on the audio
    // thread.
    const std::string noName;
};

} // namespace juce::vorn_dsp
