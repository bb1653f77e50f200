#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** A host's transport as a test sets it: stopped, or rolling at a timeline
    position; or saying nothing in this block, as LV2 hosts do between
    changes. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reporting)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (time);

        // The musical position too, at 120 beats per minute in 4/4 at
        // 48 kHz, as hosts send it: JUCE 7's LV2 client reads the musical
        // fields of a time:Position through pointers it leaves null when
        // they are missing (undefined behaviour, which the sanitizer build
        // stops on).
        const auto beats = (double) time / 24000.0;
        info.setBpm (120.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setPpqPosition (beats);
        info.setPpqPositionOfLastBarStart (4.0 * std::floor (beats / 4.0));
        info.setBarCount ((juce::int64) std::floor (beats / 4.0));
        return info;
    }

    bool playing = false;
    juce::int64 time = 0;
    bool reporting = true;
};
