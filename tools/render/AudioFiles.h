#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Reading and writing WAV, AIFF and FLAC files (through libsndfile). */
namespace audio_files
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0;
    int subtype = 0; // libsndfile's sample format of the file it came from
};

constexpr int minimumSampleRate = 8000, maximumSampleRate = 768000;

/** Whether the file's suffix names a format we read and write. */
bool hasAudioSuffix (const juce::File& file);

/** The file's length in sample frames, read from its header; 0 when it
    cannot be read. */
juce::int64 lengthInFrames (const juce::File& file);

/** Reads the whole file; false with a reason when it is not audio we read,
    or has more than two channels. */
bool read (const juce::File& file, Audio& audio, juce::String& error);

/** The sample format to write into `target`'s container: "16", "24",
    "32f", or empty for the input's own where the container holds it. */
int outputSubtype (const juce::File& target, int inputSubtype, const juce::String& bits);

/** Writes through a temporary file beside `target` that replaces it only
    when complete; on failure nothing is left under either name. */
bool write (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate, int subtype,
            juce::String& error);
} // namespace audio_files
