#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
        return info;
    }

    bool playing = false;
    juce::int64 time = 0;
    bool reporting = true;
};
