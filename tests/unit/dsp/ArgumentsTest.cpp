#include <vorn_dsp/vorn_dsp.h>
#include <gtest/gtest.h>

#include <thread>

namespace juce::vorn_dsp
{
/** The flags and the queue, which only the argument itself uses. */
struct ArgumentInternals
{
    template <typename Arg>
    static std::atomic<bool>& valueFlag (Arg& arg)
    {
        return arg.valueBusy;
    }

    template <typename Arg>
    static bool queueHeld (Arg& arg)
    {
        return arg.queueBusy.load();
    }

    template <typename Arg>
    static size_t queueCapacity (Arg& arg)
    {
        return arg.queue.capacity();
    }
};
} // namespace juce::vorn_dsp

namespace
{
using namespace juce::vorn_dsp;
using Micros = PalimpsesterStage<float>::SecondsTrackingMicrosecondsArg_v2<float>;

template <typename Arg>
void prepareAt (Arg& arg, float sampleRate, int queueSize = 4096)
{
    arg.setQueueSize (queueSize);
    arg.resetForSampleRate (sampleRate);
}

TEST (Arguments, RampLengthFollowsTheSampleRate)
{
    PercentArg_v2<float> mix { 100 };
    EXPECT_EQ (mix.stepsPerRamp(), 3308);
    prepareAt (mix, 48000.0f);
    EXPECT_EQ (mix.stepsPerRamp(), 3601);
    prepareAt (mix, 44100.0f);
    EXPECT_EQ (mix.stepsPerRamp(), 3308);
}

/** One step of the ramp, as the audio thread takes it. */
template <typename Arg>
void step (Arg& arg)
{
    arg.advance (1, Read::lastStep);
}

TEST (Arguments, RampLandsOnTheTargetBitForBit)
{
    FloatArg_v2<float, false> arg { 0.1f };
    arg.setTarget (0.7f);
    ASSERT_EQ (arg.stepsLeft(), arg.stepsPerRamp());

    for (int i = 0; i < arg.stepsPerRamp() - 1; ++i)
        step (arg);
    EXPECT_NE (arg.currentValue(), 0.7f);

    step (arg);
    EXPECT_EQ (arg.currentValue(), 0.7f);
    EXPECT_EQ (arg.stepsLeft(), 0);
}

TEST (Arguments, TargetChangesRestartIgnoreOrStopTheRamp)
{
    FloatArg_v2<float, false> arg { 0 };
    arg.setTarget (10);
    for (int i = 0; i < 100; ++i)
        step (arg);

    // The same target again does not restart the ramp.
    arg.setTarget (10);
    EXPECT_EQ (arg.stepsLeft(), arg.stepsPerRamp() - 100);

    // A new target mid-ramp restarts from where the ramp is.
    const auto midway = arg.currentValue();
    arg.setTarget (-5);
    EXPECT_EQ (arg.stepsLeft(), arg.stepsPerRamp());
    EXPECT_FLOAT_EQ (arg.stepIncrement(), (-5 - midway) / (float) arg.stepsPerRamp());

    // A target equal to the present value stops the ramp there.
    step (arg);
    const auto here = arg.currentValue();
    arg.setTarget (here);
    EXPECT_EQ (arg.stepsLeft(), 0);
    step (arg);
    EXPECT_EQ (arg.currentValue(), here);
}

TEST (Arguments, TrackedValuesAreConverted)
{
    PercentArg_v2<float> mix { 100 };
    EXPECT_EQ (mix.trackedValue(), 1.0f);

    Micros length { 11 };
    EXPECT_EQ (length.trackedValue(), 11 * 0.000001f);
}

TEST (Arguments, LabelTexts)
{
    PercentArg_v2<float> mix { 100 };
    mix.name = "Mix";
    mix.postfix = "%";
    EXPECT_EQ (mix.getLabelText (1), "Mix: 100.0%");
    mix.name.clear();
    EXPECT_EQ (mix.getLabelText (1), "100.0%");
    EXPECT_EQ (stringFromFloat (11.0f, 1), "11.0");
    EXPECT_EQ (stringFromFloat (2.345f, 0), "2");
    EXPECT_EQ (prefixValueSeparator, ": ");
}

TEST (Arguments, EveryStepReadingViewsEveryStepAndTracksTheLast)
{
    PercentArg_v2<float> mix { 0 };
    prepareAt (mix, 100.0f); // 8 steps per ramp
    ASSERT_EQ (mix.stepsPerRamp(), 8);
    mix.setTarget (80);

    {
        const auto reading = mix.advance (5, Read::everyStep);
        ASSERT_TRUE (reading.advanced);
        EXPECT_EQ (reading.numSteps, 5);
        EXPECT_FLOAT_EQ (reading.steps[0], 0.1f);
        EXPECT_EQ (mix.trackedValue(), reading.steps[4]);
        EXPECT_EQ (reading.value, reading.steps[4]);
    }

    // The ramp ends after three more steps; the view stops there.
    {
        const auto reading = mix.advance (5, Read::everyStep);
        ASSERT_TRUE (reading.advanced);
        EXPECT_EQ (reading.numSteps, 3);
        EXPECT_EQ (reading.steps[2], 80 * 0.01f);
    }

    // At rest: one value, the tracked one, read without the flags.
    const auto reading = mix.advance (5, Read::everyStep);
    EXPECT_TRUE (reading.atRest);
    EXPECT_EQ (reading.value, 80 * 0.01f);
    EXPECT_FALSE (ArgumentInternals::queueHeld (mix));
}

TEST (Arguments, LastStepReadingAdvancesByTheStepCount)
{
    Micros length { 10 };
    prepareAt (length, 100.0f);
    length.setTarget (18); // one microsecond per step

    const auto reading = length.advance (3, Read::lastStep);
    ASSERT_TRUE (reading.advanced);
    EXPECT_FLOAT_EQ (reading.value, 13 * 0.000001f);
    EXPECT_EQ (length.trackedValue(), reading.value);
    EXPECT_FALSE (ArgumentInternals::queueHeld (length));

    EXPECT_FALSE (length.advance (0, Read::lastStep).advanced);
}

/** Holds an argument's `valueBusy` on another thread, as a writer in the
    middle of its update would, until the object goes away. */
struct FlagHolder
{
    template <typename Arg>
    explicit FlagHolder (Arg& arg) : flag (ArgumentInternals::valueFlag (arg))
    {
        thread = std::thread ([this] {
            busy::acquireBlocking (flag, 1);
            held = true;
            while (! done)
                std::this_thread::yield();
            busy::release (flag);
        });

        while (! held)
            std::this_thread::yield();
    }

    ~FlagHolder()
    {
        done = true;
        thread.join();
    }

    std::atomic<bool>& flag;
    std::atomic<bool> held { false }, done { false };
    std::thread thread;
};

TEST (Arguments, AudioThreadSkipsItsUpdateWhileAnotherThreadHoldsTheFlag)
{
    PercentArg_v2<float> mix { 0 };
    prepareAt (mix, 1000.0f);
    mix.setTarget (100);
    const auto trackedBefore = mix.trackedValue();

    {
        FlagHolder writer (mix);

        for (auto read : { Read::everyStep, Read::lastStep, Read::firstStep })
        {
            const auto reading = mix.advance (10, read);
            EXPECT_FALSE (reading.advanced || reading.atRest);
            EXPECT_EQ (reading.value, trackedBefore);
            EXPECT_EQ (reading.numSteps, 0);
        }

        EXPECT_EQ (mix.trackedValue(), trackedBefore);
        EXPECT_FALSE (ArgumentInternals::queueHeld (mix));
        EXPECT_EQ (mix.stepsLeft(), mix.stepsPerRamp());
    }

    const auto reading = mix.advance (10, Read::everyStep);
    EXPECT_TRUE (reading.advanced);
    EXPECT_EQ (reading.numSteps, 10);
    EXPECT_TRUE (ArgumentInternals::queueHeld (mix)); // until the reading goes
}

/** A setting at rest is read without its flags; a target written since,
    applied at once or parked behind a held flag, is never hidden by that:
    the next look sees it. */
TEST (Arguments, ASettledValueIsReadWithoutFlagsAndNewTargetsAreNeverHidden)
{
    PercentArg_v2<float> mix { 0 };
    prepareAt (mix, 1000.0f);
    float resting = -1;
    ASSERT_TRUE (mix.isSettled (resting));
    EXPECT_EQ (resting, 0.0f);

    mix.setTarget (50);
    EXPECT_FALSE (mix.isSettled (resting));
    EXPECT_FALSE (mix.isAtRest (0));
    EXPECT_FALSE (mix.isAtRest (50)); // ramping

    while (mix.advance (100, Read::everyStep).advanced)
    {
        if (mix.isSettled (resting))
            break;
    }
    EXPECT_EQ (resting, 50.0f);
    EXPECT_EQ (mix.trackedValue(), 50 * 0.01f);

    {
        FlagHolder holder (mix);
        mix.setTarget (80); // parked
        EXPECT_FALSE (mix.isSettled (resting));
    }

    EXPECT_FALSE (mix.isAtRest (50)); // takes the flag and applies the target
    EXPECT_EQ (mix.targetValue(), 80.0f);
}

TEST (Arguments, WritesAndResetsMeetingAHeldFlagAreParkedNotWaitedFor)
{
    PercentArg_v2<float> mix { 0 };
    mix.name = "Mix";
    mix.postfix = "%";
    prepareAt (mix, 1000.0f);
    busy::waitsOnThisThread = 0;

    {
        FlagHolder holder (mix);
        mix.setTarget (50);
        EXPECT_EQ (mix.targetValue(), 0.0f);            // not applied yet...
        EXPECT_EQ (mix.getLabelText (1), "Mix: 50.0%"); // ...but shown
        mix.setTarget (80);                             // the newest request wins
        mix.resetForSampleRate (1000.0f);
    }

    EXPECT_EQ (busy::waitsOnThisThread, 0);

    // The next update applies the parked target, then the parked reset
    // snaps to it.
    ASSERT_TRUE (mix.advance (4, Read::everyStep).advanced);
    EXPECT_EQ (mix.targetValue(), 80.0f);
    EXPECT_EQ (mix.currentValue(), 80.0f);
    EXPECT_EQ (mix.stepsLeft(), 0);
    EXPECT_EQ (mix.trackedValue(), 80 * 0.01f);

    // Uncontended writes apply at once.
    mix.setTarget (20);
    EXPECT_EQ (mix.targetValue(), 20.0f);
    EXPECT_EQ (mix.stepsLeft(), mix.stepsPerRamp());
}

TEST (Arguments, QueueFillsNeverGrowBeyondTheReservation)
{
    PercentArg_v2<float> mix { 0 };
    prepareAt (mix, 44100.0f, 16);
    mix.setTarget (100);
    const auto capacity = ArgumentInternals::queueCapacity (mix);

    const auto reading = mix.advance (1000, Read::everyStep);
    ASSERT_TRUE (reading.advanced);
    EXPECT_EQ (ArgumentInternals::queueCapacity (mix), capacity);
    EXPECT_LE ((size_t) reading.numSteps, capacity);
}

TEST (Arguments, FirstStepReadingGetsTheValueAfterTheFirstStep)
{
    FloatArg_v2<float, false> gain { 0 };
    prepareAt (gain, 1000.0f); // 76 steps
    gain.setTarget (76);

    const auto reading = gain.advance (10, Read::firstStep);
    ASSERT_TRUE (reading.advanced);
    EXPECT_FLOAT_EQ (reading.value, 1.0f);
    EXPECT_FLOAT_EQ (gain.trackedValue(), 10.0f);
    EXPECT_FALSE (gain.advance (0, Read::firstStep).advanced);
}
} // namespace
