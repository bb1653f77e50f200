#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A host's transport as a test sets it: stopped, or rolling at a timeline
    position. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (time);
        return info;
    }

    bool playing = false;
    juce::int64 time = 0;
};
