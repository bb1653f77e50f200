#include "Lv2Timeline.h"

void Lv2Timeline::take (const Event& event, int offset) noexcept
{
    // The event speaks of the sample at `offset`: the block's start lies
    // that far back at the new speed.
    if (event.speed.has_value() && std::isfinite (*event.speed))
        speed = *event.speed;

    if (event.frame.has_value() && std::isfinite (*event.frame))
    {
        frame = *event.frame - speed * offset;
        hasFrame = true;
    }

    if (event.bpm.has_value() && *event.bpm > 0.0 && std::isfinite (*event.bpm))
        bpm = *event.bpm;

    if (event.barBeat.has_value() && std::isfinite (*event.barBeat))
    {
        barBeat = *event.barBeat;
        hasMusicalTime = true;
    }

    if (event.beatsPerBar.has_value() && *event.beatsPerBar > 0.0)
        beatsPerBar = *event.beatsPerBar;

    if (event.beatUnit.has_value() && *event.beatUnit > 0.0)
        beatUnit = *event.beatUnit;

    if (event.bar.has_value())
        bar = *event.bar;
}

void Lv2Timeline::advance (int numSamples) noexcept
{
    frame += speed * numSamples;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Lv2Timeline::getPosition() const
{
    if (! hasFrame)
        return {};

    PositionInfo info;
    info.setIsPlaying (speed != 0.0);
    info.setTimeInSamples ((int64_t) std::floor (frame));
    info.setBpm (bpm);

    // Always a musical position too: some code reads it through pointers
    // that are null when it is missing.
    const auto beats = (double) bar * beatsPerBar + (hasMusicalTime ? barBeat : 0.0);
    info.setPpqPosition (beats * 4.0 / beatUnit);
    info.setPpqPositionOfLastBarStart ((double) bar * beatsPerBar * 4.0 / beatUnit);
    info.setBarCount (bar);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { (int) beatsPerBar, (int) beatUnit });
    return info;
}
