#include "AudioFiles.h"

#include <sndfile.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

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

/** Whether the path names a regular file: a pipe, a FIFO or a device has
    no length to check and may never end, so it is not read. */
bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

//==============================================================================
// The temporary files being written, for the signal handler: on SIGINT or
// SIGTERM it removes them before the program ends, which the writers'
// destructors would not get to do. Fixed slots of atomics: the handler
// reads them without locks or allocation.
constexpr size_t maxWritersAtOnce = 256;
std::array<std::atomic<const char*>, maxWritersAtOnce> temporaryPaths {};

void removeTemporaryFilesAndStop (int signalNumber)
{
    for (auto& slot : temporaryPaths)
        if (const auto* path = slot.load())
            ::unlink (path);

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

std::atomic<const char*>* registerTemporaryPath (const char* path)
{
    for (auto& slot : temporaryPaths)
    {
        const char* expected = nullptr;
        if (slot.compare_exchange_strong (expected, path))
            return &slot;
    }

    return nullptr;
}

/** Whether the header's audio chunk ("data" in WAV, "SSND" in AIFF) is
    longer than the file: libsndfile then reads what is there without an
    error and notes the difference in its log ("data : 288000 (should be
    149920)"). */
bool headerStatesMoreThanTheFileHolds (SNDFILE* sound)
{
    char log[4096] = {};
    sf_command (sound, SFC_GET_LOG_INFO, log, (int) sizeof (log));

    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (log)))
    {
        const auto trimmed = line.trim();
        if ((trimmed.startsWith ("data :") || trimmed.startsWith ("SSND :")) && trimmed.contains ("should be"))
            return true;
    }

    return false;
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

void removeTemporaryFilesOnInterrupt()
{
    std::signal (SIGINT, removeTemporaryFilesAndStop);
    std::signal (SIGTERM, removeTemporaryFilesAndStop);
}

juce::int64 lengthInFrames (const juce::File& file)
{
    if (! isRegularFile (file))
        return 0;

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

    if (! isRegularFile (file))
    {
        error = "not a regular file (a pipe or a device): give a file";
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
    cutShort = headerStatesMoreThanTheFileHolds (sound);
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
        {
            ended = true;
            break;
        }

        got += n;
    }

    framesRead += got;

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
    return ! whyFailed().isEmpty();
}

juce::String Reader::whyFailed() const
{
    if (sound == nullptr || sf_error (sound) != SF_ERR_NO_ERROR)
        return "the file is damaged";

    // A file cut short reads to its end without an error from the library,
    // which counts its frames from what is there.
    if (ended && cutShort)
        return "the file is damaged: it ends after " + juce::String (framesRead) + " frames, before the length its header states";

    return {};
}

//==============================================================================
Writer::~Writer()
{
    if (sound != nullptr)
        sf_close (sound);

    forgetTemporaryPath();
    // The temporary file, if still there, goes with `temporary`.
}

void Writer::forgetTemporaryPath()
{
    if (registeredPath != nullptr)
        registeredPath->store (nullptr);

    registeredPath = nullptr;
}

bool Writer::open (const juce::File& target, int channels, double sampleRate, int subtype, bool replaceExisting, juce::String& error)
{
    destination = target;
    replace = replaceExisting;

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
    temporaryPath = temporary->getFile().getFullPathName().toStdString();
    registeredPath = registerTemporaryPath (temporaryPath.c_str());
    sound = sf_open (temporaryPath.c_str(), SFM_WRITE, &info);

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

    // Without leave to replace, the finished file takes the name only if
    // nothing has taken it meanwhile (another render to the same output):
    // a hard link is made exclusively, then the temporary name goes.
    if (! replace)
    {
        const auto linked = ::link (temporaryPath.c_str(), destination.getFullPathName().toRawUTF8()) == 0;
        const auto taken = ! linked && errno == EEXIST;
        forgetTemporaryPath();
        temporary->getFile().deleteFile();

        if (! linked)
        {
            error = taken ? "the output appeared while rendering (another program wrote it); it was left as it is"
                          : "could not move the finished file into place";
            return false;
        }

        return true;
    }

    const auto moved = temporary->overwriteTargetFileWithTemporary();
    forgetTemporaryPath();

    if (! moved)
    {
        error = "could not move the finished file into place";
        return false;
    }

    return true;
}

bool write (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate, int subtype, juce::String& error)
{
    Writer writer;

    if (! writer.open (target, samples.getNumChannels(), sampleRate, subtype, true, error))
        return false;

    if (! writer.write (samples, 0, samples.getNumSamples()))
    {
        error = "writing failed (is the disk full?)";
        return false;
    }

    return writer.finish (error);
}
} // namespace audio_files
