#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

/** Reading and writing WAV, AIFF and FLAC files (through libsndfile), a
    chunk at a time: memory does not grow with a file's length. */
namespace audio_files
{
constexpr int minimumSampleRate = 8000, maximumSampleRate = 768000;

/** Whether the file's suffix names a format we read and write. */
bool hasAudioSuffix (const juce::File& file);

/** Removes the temporary files of every open writer when the program is
    interrupted (SIGINT) or told to end (SIGTERM), then ends it. */
void removeTemporaryFilesOnInterrupt();

/** The file's length in sample frames, read from its header; 0 when it
    cannot be read or is no regular file. */
juce::int64 lengthInFrames (const juce::File& file);

/** The sample format to write into `target`'s container: "16", "24",
    "32f", or empty for the input's own where the container holds it. */
int outputSubtype (const juce::File& target, int inputSubtype, const juce::String& bits);

/** An audio file read from start to end. */
class Reader
{
public:
    Reader() = default;
    ~Reader();

    /** False with a reason when the file is not audio we read (a pipe or
        a device included), has more than two channels or a sample rate
        outside what is rendered. */
    bool open (const juce::File& file, juce::String& error);

    /** Reads up to `frames` frames (at most the buffer's length) into the
        start of `into`, one channel per channel of the file; returns how
        many, fewer only at the end. */
    int read (juce::AudioBuffer<float>& into, int frames);

    /** Whether what was read ended in damage rather than at the end: an
        error, or fewer frames than the header states. */
    bool failed() const;

    /** Why, in a few words; empty when nothing failed. */
    juce::String whyFailed() const;

    int channels() const noexcept { return numChannels; }
    double sampleRate() const noexcept { return rate; }
    int subtype() const noexcept { return format; } // libsndfile's sample format

private:
    SNDFILE* sound = nullptr;
    int numChannels = 0, format = 0;
    double rate = 0;
    juce::int64 framesRead = 0;
    bool ended = false, cutShort = false;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (Reader)
};

/** An audio file written a chunk at a time into a hidden temporary file
    beside the target, which takes the target's name only when `finish`
    succeeds; a writer that goes unfinished, or is interrupted by a signal,
    leaves nothing under either name. */
class Writer
{
public:
    Writer() = default;
    ~Writer();

    /** `replaceExisting`: whether a file that has the target's name when
        the writer finishes is replaced; otherwise it is left alone and
        `finish` fails. */
    bool open (const juce::File& target, int channels, double sampleRate, int subtype, bool replaceExisting, juce::String& error);

    /** Appends `frames` frames of `from`, from frame `start` on. */
    bool write (const juce::AudioBuffer<float>& from, int start, int frames);

    /** Completes the file and moves it into place. */
    bool finish (juce::String& error);

private:
    void forgetTemporaryPath();

    juce::File destination;
    bool replace = false;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::string temporaryPath;
    std::atomic<const char*>* registeredPath = nullptr;
    SNDFILE* sound = nullptr;
    int numChannels = 0;
    bool healthy = true;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (Writer)
};

/** A whole buffer written as `Writer` writes. */
bool write (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate, int subtype, juce::String& error);
} // namespace audio_files
