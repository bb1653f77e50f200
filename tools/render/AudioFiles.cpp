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

/** Closes the file when it goes. */
struct SoundFile
{
    SoundFile (const juce::File& file, int mode, SF_INFO& info)
        : handle (sf_open (file.getFullPathName().toRawUTF8(), mode, &info))
    {
    }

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
    SoundFile sound (file, SFM_READ, info);
    return sound.handle != nullptr ? juce::jmax ((sf_count_t) 0, info.frames) : 0;
}

bool read (const juce::File& file, Audio& audio, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file";
        return false;
    }

    SF_INFO info {};
    SoundFile sound (file, SFM_READ, info);

    if (sound.handle == nullptr)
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
        error = "a sample rate of " + juce::String (info.samplerate) + " Hz: rates from "
              + juce::String (minimumSampleRate) + " to " + juce::String (maximumSampleRate) + " Hz are rendered";
        return false;
    }

    // Read in chunks: memory follows the audio that is really there, not
    // the length a (possibly damaged) header claims.
    constexpr int chunkFrames = 1 << 16;
    const auto channels = info.channels;
    std::vector<float> interleaved ((size_t) chunkFrames * (size_t) channels);
    std::vector<std::vector<float>> samples ((size_t) channels);

    for (;;)
    {
        const auto got = (int) sf_readf_float (sound.handle, interleaved.data(), chunkFrames);

        if (got <= 0)
            break;

        if ((juce::int64) samples[0].size() + got > std::numeric_limits<int>::max())
        {
            error = "too long: more than 2^31 samples per channel";
            return false;
        }

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < got; ++i)
                samples[(size_t) c].push_back (interleaved[(size_t) (i * channels + c)]);
    }

    if (sf_error (sound.handle) != SF_ERR_NO_ERROR)
    {
        error = "the file is damaged";
        return false;
    }

    const auto frames = (int) samples[0].size();
    audio.samples.setSize (channels, frames);

    for (int c = 0; c < channels; ++c)
        audio.samples.copyFrom (c, 0, samples[(size_t) c].data(), frames);

    audio.sampleRate = info.samplerate;
    audio.subtype = info.format & SF_FORMAT_SUBMASK;
    return true;
}

int outputSubtype (const juce::File& target, int inputSubtype, const juce::String& bits)
{
    const auto container = containerFor (target);
    const auto wanted = bits == "16" ? SF_FORMAT_PCM_16 : bits == "24" ? SF_FORMAT_PCM_24
                      : bits == "32f" ? SF_FORMAT_FLOAT : inputSubtype;

    SF_INFO probe {};
    probe.channels = 2;
    probe.samplerate = 48000;
    probe.format = container | wanted;

    return sf_format_check (&probe) ? wanted : SF_FORMAT_PCM_24;
}

bool write (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate, int subtype,
            juce::String& error)
{
    const auto container = containerFor (target);

    if (container == 0)
    {
        error = "the output's suffix names no format we write (.wav, .aif, .aiff, .flac)";
        return false;
    }

    SF_INFO info {};
    info.channels = samples.getNumChannels();
    info.samplerate = juce::roundToInt (sampleRate);
    info.format = container | subtype;

    if (! sf_format_check (&info))
    {
        error = "that sample format cannot be written into this file format";
        return false;
    }

    // A hidden temporary file beside the target: a folder run never takes
    // a leftover of an interrupted one for an input.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto frames = samples.getNumSamples();
    std::vector<float> interleaved ((size_t) frames * (size_t) info.channels);

    for (int c = 0; c < info.channels; ++c)
        for (int i = 0; i < frames; ++i)
            interleaved[(size_t) i * (size_t) info.channels + (size_t) c] = samples.getSample (c, i);

    auto* sound = sf_open (temporary.getFile().getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (sound == nullptr)
    {
        error = "cannot write beside the output";
        return false;
    }

    // Integer formats clip what lies beyond full scale instead of wrapping.
    sf_command (sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto written = sf_writef_float (sound, interleaved.data(), frames);

    // Closing finishes the header (and flushes the FLAC encoder): a failure
    // there leaves a broken file, which must not be moved into place.
    if (sf_close (sound) != 0 || written != frames)
    {
        error = "writing failed (is the disk full?)";
        return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "could not move the finished file into place";
        return false;
    }

    return true;
}
} // namespace audio_files
