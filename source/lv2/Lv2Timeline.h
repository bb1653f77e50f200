#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <optional>

/** The host's transport as an LV2 host tells it: time:Position events when
    it changes (a start, a stop, a locate, a change of speed). Between them
    the position runs on at the last speed, as the extension prescribes, so
    that the plug-in reads a position for every block, as from other
    formats: backwards while the host plays in reverse, standing while it is
    stopped. Audio thread only; no allocation. */
class Lv2Timeline : public juce::AudioPlayHead
{
public:
    /** A position event: the frame at the event, the speed, and the musical
        position where the host gives it. */
    struct Event
    {
        std::optional<double> frame, speed, bpm, barBeat, beatsPerBar, beatUnit;
        std::optional<int64_t> bar;
    };

    /** Takes an event that applies from `offset` samples into the block. */
    void take (const Event& event, int offset) noexcept;

    /** Moves the position on by a block of `numSamples`. */
    void advance (int numSamples) noexcept;

    /** Whether the host has told a position at all. */
    bool known() const noexcept { return hasFrame; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double frame = 0.0; // at the start of the present block
    double speed = 0.0; // 1 plays forward at normal speed
    double bpm = 120.0, barBeat = 0.0, beatsPerBar = 4.0, beatUnit = 4.0;
    int64_t bar = 0;
    bool hasFrame = false, hasMusicalTime = false;
};
