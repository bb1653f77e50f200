#pragma once

namespace juce::vorn_dsp
{

/** Decides, from what a host says of its transport block by block, where the
    effect must start afresh in step with the timeline: where the transport
    starts, and where its position really jumps (a locate, a loop going
    back). Everything else a host may report is taken as the timeline
    moving on, and restarts nothing:
    - playing at another rate, forwards or backwards, up to `maxRate` times
      the rate of the samples (varispeed, shuttle, reverse playback);
    - positions that differ from the expected by up to `tolerance` samples
      (hosts that derive them from musical time);
    - a position that stands still while playing (hosts without a
      timeline), or that is repeated unchanged for several blocks;
    - blocks that report no position at all (hosts that report one only
      when it changes).
    A step is a jump when no such rate explains it: it goes further than
    `maxRate` times the samples played since the position last changed, or
    it goes back while the transport was moving forward (or on while it was
    moving backward) by more than the tolerance.

    Two rules keep the timeline's start reproducible and the cost bounded:
    - While the transport still stands at the position it started from and
      only silence has come (a host's lead-in, which reports the start
      position while it plays what lies before it), every block is the
      start again: the restart moves along with it, and is carried out when
      the first sound arrives, at that block's position. Restarting within
      silence changes nothing the effect puts out, so this costs one
      restart however long the lead-in.
    - Two restarts lie at least `minimumSpacing` samples apart (the caller
      passes its latency, during which the output after a restart is the
      dry line anyway). A jump within that time is carried out when it is
      over, at the position the timeline has reached then. So a host that
      jumps in every block costs one restart per spacing.

    Reported positions are kept within +-2^50 samples (over 40 years at
    768 kHz), so that no arithmetic on them can overflow. A restart before
    the timeline's start restarts at its start, as the VST3 interface
    reports such positions: hosts that pass negative positions through
    (LV2's, during a pre-roll before 0) then give what the others give.
    Audio thread; no allocation. */
class TimelineFollower
{
public:
    /** What a host says of its transport in one block. */
    struct Report
    {
        bool playing = false;
        bool hasTime = false;
        int64 time = 0; // the block's first sample on the timeline
    };

    static constexpr int64 reach = int64 (1) << 50;
    static constexpr int64 defaultTolerance = 16;
    static constexpr double maxRate = 4.0;

    /** Sets the spacing of restarts and the jitter taken as no jump;
        forgets the transport. */
    void configure (int64 minimumSpacingSamples, int64 toleranceSamples = defaultTolerance) noexcept
    {
        minimumSpacing = jmax ((int64) 0, minimumSpacingSamples);
        tolerance = jmax ((int64) 0, toleranceSamples);
        forgetEverything();
    }

    /** Nothing is known of the transport any more (no play head, a prepare,
        a reset): the next block that reports a rolling transport is a
        start. */
    void forgetEverything() noexcept
    {
        hasReported = false;
        forget();
    }

    /** One host block of `numSamples` samples; `report` is null when the
        host said nothing of its transport in this block. `blockIsSilent()`
        tells whether the block's input is all silence; it is asked only
        while the transport stands at its start. Returns the timeline
        position of the block's first sample when the effect must restart
        before this block. */
    template <typename BlockIsSilent>
    std::optional<int64> follow (const Report* report, int numSamples, BlockIsSilent&& blockIsSilent) noexcept
    {
        const auto samples = (int64) jmax (0, numSamples);
        const auto restartAt = decide (report, blockIsSilent);

        sinceReport = jmin (reach, sinceReport + samples);
        sinceKnown = jmin (reach, sinceKnown + samples);
        sinceRestart = jmin (neverRestarted, sinceRestart + samples);
        return restartAt;
    }

private:
    /** The transport stopped: the next block that reports it rolling is a
        start. What it reported last is kept, to tell a pre-roll. */
    void forget() noexcept
    {
        rolling = false;
        settling = false;
        pendingJump = false;
        pendingStart = false;
        direction = 0;
        sinceRestart = neverRestarted;
    }

    template <typename BlockIsSilent>
    std::optional<int64> decide (const Report* report, BlockIsSilent& blockIsSilent) noexcept
    {
        std::optional<int64> restartAt;

        if (report != nullptr && ! report->hasTime)
        {
            hasReported = false;
            forget();
            return restartAt;
        }

        if (report != nullptr)
        {
            // A transport that says it is stopped while its position moves on
            // with the audio is rolling in: LV2 hosts report a speed of 0
            // through a pre-roll whose audio the plug-in already hears. One
            // that stands still is stopped.
            const auto time = jlimit (-reach, reach, report->time);
            const bool movesWithTheAudio = hasReported && time != lastReported && time == lastReported + sinceReport;
            lastReported = time;
            sinceReport = 0;
            hasReported = true;

            if (! report->playing && ! movesWithTheAudio)
            {
                forget();
                return restartAt;
            }
        }

        if (report == nullptr && ! rolling)
            return restartAt;

        const auto position = report != nullptr ? readPosition (lastReported) : estimatedPosition();

        // A block without a report while the transport stands at its start
        // (LV2 hosts report the start once, then nothing while their
        // pre-roll climbs towards 0) is the start again as long as the
        // position it must have stays there.
        if (report == nullptr && settling)
        {
            if (std::abs (onTimeline (position) - onTimeline (startTime)) <= tolerance)
                pendingStart = ! pendingJump;
            else
                settling = false;
        }

        const auto silent = settling || pendingStart ? blockIsSilent() : false;

        if (pendingStart && ! silent)
        {
            // The first sound after the lead-in: the effect starts here.
            pendingStart = false;
            settling = false;
            restartAt = onTimeline (position);
        }
        else if (settling && ! silent)
        {
            settling = false;
        }

        if (pendingJump && sinceRestart >= minimumSpacing)
        {
            pendingJump = false;
            pendingStart = false;
            restartAt = onTimeline (position);
        }

        if (restartAt.has_value())
            sinceRestart = 0;

        return restartAt;
    }

    /** Takes a reported position in; returns it. Notes a start, a jump or
        a lead-in block, for `follow` to carry out. */
    int64 readPosition (int64 time) noexcept
    {
        if (! rolling)
        {
            rolling = true;
            direction = 0;
            startTime = knownTime = time;
            sinceKnown = 0;
            settling = true;
            pendingStart = false;
            pendingJump = true;
            return time;
        }

        if (settling && std::abs (onTimeline (time) - onTimeline (startTime)) <= tolerance)
        {
            // Still standing at the start: if nothing but silence came, the
            // start may lie further on; restarting in silence is free.
            pendingStart = ! pendingJump;
            knownTime = time;
            sinceKnown = 0;
            return time;
        }

        settling = false;
        const auto step = time - knownTime;

        // A position repeated unchanged tells nothing new: the host has not
        // updated it, or its timeline stands still.
        if (step == 0)
            return time;

        const auto reachable = (int64) std::ceil (maxRate * (double) sinceKnown) + tolerance;
        const bool tooFar = std::abs (step) > reachable;
        const bool turnedBack = (direction > 0 && step < -tolerance) || (direction < 0 && step > tolerance);

        if (tooFar || turnedBack)
        {
            pendingJump = true;
            pendingStart = false;
            direction = 0;
        }
        else if (std::abs (step) > tolerance)
        {
            direction = step > 0 ? 1 : -1;
        }

        knownTime = time;
        sinceKnown = 0;
        return time;
    }

    /** Where a block that reports nothing lies: on from the last position
        that changed, in the direction the transport moves. */
    int64 estimatedPosition() const noexcept { return direction < 0 ? knownTime - sinceKnown : knownTime + sinceKnown; }

    /** Where on the timeline a position lies: a position before its start
        counts as the start. */
    static int64 onTimeline (int64 position) noexcept { return jlimit ((int64) 0, reach, position); }

    static constexpr int64 neverRestarted = std::numeric_limits<int64>::max() / 2;

    int64 minimumSpacing = 0;
    int64 tolerance = defaultTolerance;

    bool rolling = false;
    int64 knownTime = 0;  // the last position that changed
    int64 sinceKnown = 0; // samples from the start of its block to this one's
    int direction = 0;    // +1 forward, -1 backward, 0 not yet known

    bool hasReported = false; // whether a position came since the transport was last unknown
    int64 lastReported = 0;   // the last position reported, also while stopped
    int64 sinceReport = 0;    // samples from the start of its block to this one's

    int64 startTime = 0;
    bool settling = false;     // standing at the start, silence only
    bool pendingStart = false; // a lead-in block: restart at the first sound
    bool pendingJump = false;  // a start or jump waiting for the spacing
    int64 sinceRestart = neverRestarted;
};

} // namespace juce::vorn_dsp
