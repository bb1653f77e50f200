#include "AudioFiles.h"

#include <sndfile.h>

namespace audio_files
{
namespace
{
int containerFor (const juce::File& file)
{
    const auto suffix = file.getFileExtension().toLowerCase();

    if (suffix == ".wav")
        return SF_FORMAT_WAV;
    if (suffix == ".aif" || suffix == ".aiff")
        return SF_FORMAT_AIFF;
    if (suffix == ".flac")
        return SF_FORMAT_FLAC;
    return 0;
}

/** Opens a file for reading its header; closes it when it goes. */
struct SoundFile
{
    SoundFile (const juce::File& file, SF_INFO& info) : handle (sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info)) {}

    ~SoundFile()
    {
        if (handle != nullptr)
            sf_close (handle);
    }

    SNDFILE* handle;
};
} // namespace

bool hasAudioSuffix (const juce::File& file)
{
    return containerFor (file) != 0;
}

juce::int64 lengthInFrames (const juce::File& file)
{
    SF_INFO info {};
    SoundFile sound (file, info);
    return sound.handle != nullptr ? juce::jmax ((sf_count_t) 0, info.frames) : 0;
}

int outputSubtype (const juce::File& target, int inputSubtype, const juce::String& bits)
{
    const auto container = containerFor (target);
    const auto wanted = bits == "16" ? SF_FORMAT_PCM_16 : bits == "24" ? SF_FORMAT_PCM_24 : bits == "32f" ? SF_FORMAT_FLOAT : inputSubtype;

    SF_INFO probe {};
    probe.channels = 2;
    probe.samplerate = 48000;
    probe.format = container | wanted;

    return sf_format_check (&probe) ? wanted : SF_FORMAT_PCM_24;
}

//==============================================================================
Reader::~Reader()
{
    if (sound != nullptr)
        sf_close (sound);
}

bool Reader::open (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file";
        return false;
    }

    SF_INFO info {};
    sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

    if (sound == nullptr)
    {
        error = "not an audio file we read (WAV, AIFF or FLAC), or damaged";
        return false;
    }

    if (info.channels < 1 || info.channels > 2)
    {
        error = juce::String (info.channels) + " channels: only mono and stereo files are rendered";
        return false;
    }

    // The effect's memory grows as the sample rate falls: a header with an
    // absurd rate is refused rather than believed.
    if (info.samplerate < minimumSampleRate || info.samplerate > maximumSampleRate)
    {
        error = "a sample rate of " + juce::String (info.samplerate) + " Hz: rates from " + juce::String (minimumSampleRate) + " to "
                + juce::String (maximumSampleRate) + " Hz are rendered";
        return false;
    }

    numChannels = info.channels;
    rate = info.samplerate;
    format = info.format & SF_FORMAT_SUBMASK;
    return true;
}

int Reader::read (juce::AudioBuffer<float>& into, int frames)
{
    frames = juce::jmin (frames, into.getNumSamples());

    if (sound == nullptr || frames <= 0)
        return 0;

    interleaved.resize ((size_t) frames * (size_t) numChannels);
    int got = 0;

    // A read may return less than asked before the end: asked again until
    // the file has nothing more.
    while (got < frames)
    {
        const auto n = (int) sf_readf_float (sound, interleaved.data() + (size_t) got * (size_t) numChannels, frames - got);

        if (n <= 0)
            break;

        got += n;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = into.getWritePointer (c);
        for (int i = 0; i < got; ++i)
            samples[i] = interleaved[(size_t) i * (size_t) numChannels + (size_t) c];
    }

    return got;
}

bool Reader::failed() const
{
    return sound == nullptr || sf_error (sound) != SF_ERR_NO_ERROR;
}

//==============================================================================
Writer::~Writer()
{
    if (sound != nullptr)
        sf_close (sound);
    // The temporary file, if still there, goes with `temporary`.
}

bool Writer::open (const juce::File& target, int channels, double sampleRate, int subtype, juce::String& error)
{
    const auto container = containerFor (target);

    if (container == 0)
    {
        error = "the output's suffix names no format we write (.wav, .aif, .aiff, .flac)";
        return false;
    }

    SF_INFO info {};
    info.channels = channels;
    info.samplerate = juce::roundToInt (sampleRate);
    info.format = container | subtype;

    if (! sf_format_check (&info))
    {
        error = "that sample format cannot be written into this file format";
        return false;
    }

    // A hidden temporary file beside the target: a folder run never takes
    // a leftover of an interrupted one for an input.
    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    sound = sf_open (temporary->getFile().getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (sound == nullptr)
    {
        error = "cannot write beside the output";
        return false;
    }

    // Integer formats clip what lies beyond full scale instead of wrapping.
    sf_command (sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    numChannels = channels;
    return true;
}

bool Writer::write (const juce::AudioBuffer<float>& from, int start, int frames)
{
    if (sound == nullptr || ! healthy || frames <= 0)
        return healthy && frames <= 0;

    interleaved.resize ((size_t) frames * (size_t) numChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* samples = from.getReadPointer (c, start);
        for (int i = 0; i < frames; ++i)
            interleaved[(size_t) i * (size_t) numChannels + (size_t) c] = samples[i];
    }

    healthy = sf_writef_float (sound, interleaved.data(), frames) == frames;
    return healthy;
}

bool Writer::finish (juce::String& error)
{
    // Closing finishes the header (and flushes the FLAC encoder): a failure
    // there leaves a broken file, which must not be moved into place.
    const auto closed = sound != nullptr && sf_close (sound) == 0;
    sound = nullptr;

    if (! closed || ! healthy)
    {
        error = "writing failed (is the disk full?)";
        return false;
    }

    if (! temporary->overwriteTargetFileWithTemporary())
    {
        error = "could not move the finished file into place";
        return false;
    }

    return true;
}

bool write (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate, int subtype, juce::String& error)
{
    Writer writer;

    if (! writer.open (target, samples.getNumChannels(), sampleRate, subtype, error))
        return false;

    if (! writer.write (samples, 0, samples.getNumSamples()))
    {
        error = "writing failed (is the disk full?)";
        return false;
    }

    return writer.finish (error);
}
} // namespace audio_files
