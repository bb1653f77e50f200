// The offline renderer: alignment, faithfulness to the processor, presets and
// overrides in-process; formats, folders and every refusal through the
// command-line program itself.
#include "../support/FakePlayHead.h"
#include "../support/ProcessorProbes.h"
#include "../support/TemporaryFolder.h"
#include "../support/TestSignals.h"
#include <AudioFiles.h>
#include <RenderOptions.h>
#include <RenderSettings.h>
#include <Rendering.h>
#include <gtest/gtest.h>

#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Declared here so that posix_spawn below can hand the spawned renderer the same environment as
// this process.
extern char** environ;

namespace
{
// The sample rate for every buffer, instance and written file here; the format test expects 48000
// Hz back in each output, since the program keeps the input's rate.
constexpr double rate = 48000.0;

// Builds silence with a single 1.0 at `position` in every channel, so where that sample lands in
// the output shows the delay; `position` must lie in 0 to length - 1.
juce::AudioBuffer<float> impulseAt (int channels, int length, int position)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, position, 1.0f);
    return buffer;
}

// Fills each sample with 0.5 * (2x - 1) for x in [0, 1), giving values in [-0.5, 0.5). The fixed
// seed makes a call with the same arguments give the same samples on every run.
juce::AudioBuffer<float> noise (int channels, int length, int seed = 3)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

// Serialises the processor's current settings, which rendering::makeInstance rebuilds an instance
// from; this is how settings made on a test processor reach the renderer.
juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateData (state, false);
    return state;
}

// Compares bit for bit with memcmp rather than within a tolerance, so any difference in rounding
// or block handling fails; buffers of different shapes are unequal before any sample is read.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// Returns the index of the first sample whose magnitude exceeds `level`, or -1 if none does; with
// an impulse input this locates the impulse in the output.
int firstAbove (const juce::AudioBuffer<float>& buffer, int channel, float level)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > level)
            return i;
    return -1;
}

// With the delay dropped (keep false), the output has the input's length and the impulse stays at
// 0. With it kept, a 24000-sample input gives 24901 samples and the impulse at 901.
TEST (Rendering, AnImpulseLinesUpWithItsSourceOrKeepsTheReportedDelay)
{
    // With every mix at 0 the effect is transparent apart from its delay.
    PluginProcessor settings;
    juce::String error;
    // Every segment mix is overridden through the same parser the command line uses; on refusal
    // `error` holds the reason shown by the assertion.
    for (const auto* assignment : { "1- Seg Mix=0", "2- Seg Mix=0", "3- Seg Mix=0" })
        ASSERT_TRUE (render_settings::applyOverride (settings, assignment, error)) << error;

    const auto input = impulseAt (2, 24000, 0);

    for (const bool keep : { false, true })
    {
        // A new instance on each pass, so the first pass's internal state cannot reach the second.
        auto instance = rendering::makeInstance (stateOf (settings), 2, rate, 512);
        ASSERT_NE (instance, nullptr);
        const auto latency = instance->getLatencySamples();
        // Pins the reported delay for these settings; the program test below also counts on 901
        // when it keeps the latency.
        ASSERT_EQ (latency, 901);
        const auto output = rendering::run (*instance, input, 512, keep);

        EXPECT_EQ (output.getNumSamples(), input.getNumSamples() + (keep ? latency : 0));
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (firstAbove (output, c, 0.5f), keep ? latency : 0) << keep;
            EXPECT_NEAR (output.getSample (c, keep ? latency : 0), 1.0f, 1.0e-3);
        }
    }

    // The last input sample comes out too: the tail is flushed.
    auto instance = rendering::makeInstance (stateOf (settings), 2, rate, 512);
    // The impulse sits on the very last input sample. Its appearing at 3999 in an output of the
    // input's length shows that the renderer feeds the delay's tail through before trimming it off
    // the front.
    const auto late = rendering::run (*instance, impulseAt (2, 4000, 3999), 512, false);
    EXPECT_EQ (firstAbove (late, 0, 0.5f), 3999);
}

TEST (Rendering, EqualsWhatTheProcessorGivesBlockByBlockFromItsTimelinePosition)
{
    // Settings made directly on one processor, which a host plays from a
    // timeline position (reporting, as a latency-compensating host does,
    // where the output lands: one latency before the audio), against the
    // renderer's own instance restored from their state, told the same
    // position and driven in other blocks.
    for (const juce::int64 at : { (juce::int64) 0, (juce::int64) 500, (juce::int64) 123457 })
        for (const auto* preset : { "", "Funboi", "Black saint" })
        {
            // The reference processor gets the preset through render_settings::apply, the same
            // path the program uses, so only the block-by-block processing differs from the
            // renderer.
            PluginProcessor direct;
            juce::String error;
            RenderOptions options;
            options.presetName = preset;
            ASSERT_TRUE (render_settings::apply (direct, options, error)) << error;
            // The fake head must be attached and playing before processing, because each block
            // below reads its time from it.
            FakePlayHead head;
            head.playing = true;
            direct.setPlayHead (&head);
            direct.setRateAndBufferSizeDetails (rate, 64);
            direct.prepareToPlay (rate, 64);

            const auto input = noise (2, 20000);
            // The expected buffer holds the input plus one latency of zeros and is processed in
            // place, so the delayed tail lands in those extra samples.
            juce::AudioBuffer<float> expected (2, input.getNumSamples() + direct.getLatencySamples());
            expected.clear();
            expected.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
            expected.copyFrom (1, 0, input, 1, 0, input.getNumSamples());
            juce::MidiBuffer midi;
            // Blocks of 64, with a shorter last one. For example, with a latency of 901 there are
            // 20901 samples, and the last block holds 20901 - 326 * 64 = 37.
            for (int start = 0; start < expected.getNumSamples(); start += 64)
            {
                // The head reports the position that rendering::timelinePositionReported derives
                // from the block's place on the timeline and the latency, so both sides see the
                // same times.
                head.time = rendering::timelinePositionReported (at + start, direct.getLatencySamples());
                // This buffer points into `expected` at offset `start` without copying, so
                // processBlock writes its output straight into the expected result.
                juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start,
                                                juce::jmin (64, expected.getNumSamples() - start));
                direct.processBlock (block, midi);
            }
            // Detaches the head before `head` goes out of scope, so the processor keeps no pointer
            // to it.
            direct.setPlayHead (nullptr);

            // The renderer uses 300-sample blocks against the reference's 64, starts from the same
            // timeline position and keeps the delay, and must still match bit for bit.
            auto instance = rendering::makeInstance (stateOf (direct), 2, rate, 300);
            EXPECT_TRUE (sameSamples (rendering::run (*instance, input, 300, true, at), expected)) << preset << " at " << at;
        }
}

TEST (Rendering, APresetByNameIsThePresetTheLibraryLoads)
{
    PluginProcessor byName, byLibrary;
    juce::String error;
    RenderOptions options;
    // The lower-case name must resolve to the factory preset "Sympathetic"; the other processor
    // loads that preset's bytes directly from the preset manager.
    options.presetName = "sympathetic"; // any case
    ASSERT_TRUE (render_settings::apply (byName, options, error)) << error;

    auto bytes = byLibrary.presetManager.sourceOf (byLibrary.presetManager.factoryPresetIdNamed ("Sympathetic"))->data;
    ASSERT_TRUE (byLibrary.loadPresetState (bytes));

    // Every parameter in the canonical list must agree between the two ways of loading.
    for (const auto& id : ModelTree::canonicalIds())
        EXPECT_EQ (plainValue (byName, id), plainValue (byLibrary, id)) << id;

    // A user preset by its title, from the data folder.
    const auto file = byName.presetManager.getPresetsFolder().getChildFile ("my_dark_one.pl11");
    // Tone is set to 12 before saving, so the lookup by title is checked by a value that the file
    // carries.
    setPlain (byLibrary, "Tone", 12);
    // The file is named my_dark_one.pl11, yet the renderer is asked for "My dark one", so the
    // lookup goes by the preset's title and not its file name.
    ASSERT_TRUE (file.create() && byLibrary.savePresetState (file));
    PluginProcessor byTitle;
    options.presetName = "My dark one";
    ASSERT_TRUE (render_settings::apply (byTitle, options, error)) << error;
    EXPECT_NEAR (plainValue (byTitle, "Tone"), 12.0f, 1e-3);
    // Removes the preset from the real presets folder so later runs do not find it.
    file.deleteFile();
}

TEST (Rendering, OverridesSetParametersByIdOrNameWithinTheirRange)
{
    // One override and its outcome: the parameter it should change, the plain value it should end
    // at, and a fragment the error message must contain.
    struct Case
    {
        const char* assignment;
        const char* parameter;
        float value;        // NaN: refused
        const char* reason; // part of the refusal
    };

    // NaN marks a refusal, because no accepted value can be NaN, and std::isnan tells the two
    // kinds of case apart.
    const auto refused = std::numeric_limits<float>::quiet_NaN();
    // The accepted cases show that names match regardless of case and surrounding spaces, and that
    // a choice takes its label or its index. The refused ones cover range limits, fractions for
    // whole-number or choice parameters, non-numbers such as "4O" with a letter O, and NaN.
    const Case cases[] = {
        { "Tone=40", "Tone", 40, "" },
        { "2- Seg Mix=80", "2- Seg Mix", 80, "" },
        { " 3- n segs = 7 ", "3- N Segs", 7, "" },
        { "Mode=Parallel", "Mode", 1, "" },
        { "mode=0", "Mode", 0, "" },
        { "Tone=101", "Tone", refused, "takes 0 to 100" },
        { "1- N Segs=1", "1- N Segs", refused, "takes 2 to 91" },
        { "Mode=Sideways", "Mode", refused, "Series or Parallel" },
        { "Tone=4O", "Tone", refused, "not \"4O\"" },
        { "Tone=nan", "Tone", refused, "takes 0 to 100" },
        { "1- N Segs=2.5", "1- N Segs", refused, "whole numbers" },
        { "Mode=0.5", "Mode", refused, "whole numbers" },
        { "Tone", "Tone", refused, "ID=VALUE" },
        { "Loudness=3", "Tone", refused, "no parameter \"Loudness\"" },
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, so no earlier override shifts `before`.
        PluginProcessor processor;
        const auto before = plainValue (processor, c.parameter);
        juce::String error;
        const auto applied = render_settings::applyOverride (processor, c.assignment, error);
        EXPECT_EQ (applied, ! std::isnan (c.value)) << c.assignment;
        // A refused override must leave the parameter at the value it had before.
        EXPECT_EQ (plainValue (processor, c.parameter), std::isnan (c.value) ? before : c.value) << c.assignment;
        // The accepted cases give an empty reason, which every message contains, so only refusals
        // constrain the text.
        EXPECT_TRUE (error.contains (c.reason)) << c.assignment << ": " << error;
    }
}

//==============================================================================
/** The program, run as a user runs it. */
struct Run
{
    // The exit code is -1 when the program could not be started or, in renderWithin, when it was
    // ended for taking too long.
    int exitCode;
    juce::String output;
};

// Runs the built program, whose path is fixed at build time, with `arguments`. It reads the output
// until the child closes it, then waits up to 60 s for the exit code.
Run render (juce::StringArray arguments)
{
    arguments.insert (0, PALIMPSESTER_RENDER_PROGRAM);
    juce::ChildProcess child;
    if (! child.start (arguments))
        return { -1, "could not start" };
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return { (int) child.getExitCode(), output };
}

// An ASSERT failure here returns only from this helper; the calling test carries on, and its later
// checks on the file fail instead.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int subtype = SF_FORMAT_PCM_24)
{
    juce::String error;
    ASSERT_TRUE (audio_files::write (file, audio, rate, subtype, error)) << error;
}

// If the file cannot be opened, `info` stays zeroed, so channel, frame and format expectations
// fail instead of reading an invalid handle.
SF_INFO infoOf (const juce::File& file)
{
    SF_INFO info {};
    if (auto* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info))
        sf_close (sound);
    return info;
}

TEST (RenderProgram, RendersFoldersOfEveryFormatKeepingRatesChannelsAndNames)
{
    TemporaryFolder work ("render-formats");
    const auto in = work.folder.getChildFile ("in");
    in.createDirectory();
    writeWav (in.getChildFile ("stereo24.wav"), noise (2, 9000));
    writeWav (in.getChildFile ("mono16.aiff"), noise (1, 7000), SF_FORMAT_PCM_16);
    writeWav (in.getChildFile ("float.wav"), noise (2, 5000), SF_FORMAT_FLOAT);
    writeWav (in.getChildFile ("lossless.flac"), noise (2, 6000), SF_FORMAT_PCM_16);
    // A text file in the input folder; the count of four outputs below shows it produced nothing.
    in.getChildFile ("notes.txt").replaceWithText ("not audio, not listed");

    const auto out = work.folder.getChildFile ("out");
    // A whole folder rendered with a factory preset and two jobs working at once.
    const auto run = render ({ in.getFullPathName(), "-o", out.getFullPathName(), "--preset", "Funboi", "--jobs", "2" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    struct Expected
    {
        const char* name;
        int channels, frames, format;
    };

    // Without --keep-latency, each output must match its input's channels, frames, rate, container
    // and sample format.
    for (const auto& e : { Expected { "stereo24.wav", 2, 9000, SF_FORMAT_WAV | SF_FORMAT_PCM_24 },
                           Expected { "mono16.aiff", 1, 7000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16 },
                           Expected { "float.wav", 2, 5000, SF_FORMAT_WAV | SF_FORMAT_FLOAT },
                           Expected { "lossless.flac", 2, 6000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16 } })
    {
        const auto info = infoOf (out.getChildFile (e.name));
        EXPECT_EQ (info.channels, e.channels) << e.name;
        EXPECT_EQ ((int) info.frames, e.frames) << e.name;
        EXPECT_EQ (info.samplerate, 48000) << e.name;
        EXPECT_EQ (info.format, e.format) << e.name;
        EXPECT_TRUE (run.output.contains (juce::String (e.name) + " -> ")) << run.output;
    }

    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4);
    EXPECT_TRUE (run.output.contains ("x real time"));

    // Lines come in the order of the inputs, whichever job finished first.
    EXPECT_LT (run.output.indexOf ("float.wav ->"), run.output.indexOf ("lossless.flac ->"));
    // The expected order is the order of the names, so the output cannot reflect whichever job
    // happened to finish first.
    EXPECT_LT (run.output.indexOf ("lossless.flac ->"), run.output.indexOf ("mono16.aiff ->"));

    // Sample formats on request; FLAC holds no floats and gets 24 bits.
    struct Bits
    {
        const char* bits;
        const char* name;
        int format;
    };
    // --bits picks the sample format inside the container that the suffix names; 32f in a FLAC
    // file comes out as 24-bit PCM.
    for (const auto& b :
         { Bits { "16", "b16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 }, Bits { "32f", "b32.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
           Bits { "32f", "b32.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24 } })
    {
        const auto target = work.folder.getChildFile (b.name);
        const auto converted =
            render ({ in.getChildFile ("stereo24.wav").getFullPathName(), "-o", target.getFullPathName(), "--bits", b.bits });
        ASSERT_EQ (converted.exitCode, 0) << converted.output;
        EXPECT_EQ (infoOf (target).format, b.format) << b.name;
    }

    // One file to another format and sample size; the delay kept.
    const auto single = work.folder.getChildFile ("single.flac");
    // A float WAV rendered to FLAC with the delay kept, so the length grows by the 901-sample
    // latency to 5901 frames.
    const auto again = render ({ in.getChildFile ("float.wav").getFullPathName(), "-o", single.getFullPathName(), "--keep-latency", "--set",
                                 "Tone=20", "--quiet" });
    ASSERT_EQ (again.exitCode, 0) << again.output;
    EXPECT_EQ (infoOf (single).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ ((int) infoOf (single).frames, 5000 + 901);
}

TEST (RenderProgram, BadInputIsRefusedClearlyAndLeavesNoOutput)
{
    TemporaryFolder work ("render-refusals");
    const auto folder = work.folder;
    const auto good = folder.getChildFile ("good.wav");
    writeWav (good, noise (2, 4000));
    // A .wav suffix on plain text, which must be refused on its content, not its name.
    folder.getChildFile ("text.wav").replaceWithText ("RIFF? no: just text");
    writeWav (folder.getChildFile ("cut.wav"), noise (2, 4000));
    {
        juce::MemoryBlock bytes;
        folder.getChildFile ("cut.wav").loadFileAsData (bytes);
        // Only the first 30 bytes of the valid file are kept, so its header is cut off.
        folder.getChildFile ("cut.wav").replaceWithData (bytes.getData(), 30); // the header cut off
    }
    folder.getChildFile ("broken.pl11").replaceWithText ("garbage");
    folder.getChildFile ("broken.state").replaceWithText ("garbage");
    {
        // A state nested 50 000 deep: the framework's parser would overflow
        // the stack on it.
        const auto text = "<Pl11>" + juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000) + "</Pl11>";
        // The block holds a 32-bit marker, the text's byte count including a terminating zero, the
        // text and then that zero.
        juce::MemoryOutputStream block;
        block.writeInt (0x21324356);
        block.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        block << text;
        block.writeByte (0);
        folder.getChildFile ("deep.state").replaceWithData (block.getData(), block.getDataSize());
    }
    {
        // A valid file with three channels, which the program refuses because it renders only mono
        // and stereo.
        juce::AudioBuffer<float> three (3, 100);
        three.clear();
        juce::String error;
        ASSERT_TRUE (audio_files::write (folder.getChildFile ("three.wav"), three, rate, SF_FORMAT_PCM_16, error));
    }
    // A file already at an output path; without --overwrite it must survive every case unchanged.
    const auto existing = folder.getChildFile ("existing.wav");
    existing.replaceWithText ("keep me");
    {
        // A header that claims a sample rate no effect can be prepared for.
        juce::String error;
        // A valid file whose header gives 1000 Hz.
        ASSERT_TRUE (audio_files::write (folder.getChildFile ("slow.wav"), noise (1, 100), 1000, SF_FORMAT_PCM_16, error));
    }
    // The input folder again, under another name.
    const auto alias = work.folder.getSiblingFile (work.folder.getFileName() + "-alias");
    // A link to the input folder, so an output path through it names an input file under another
    // path.
    ASSERT_TRUE (folder.createSymbolicLink (alias, true));

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    const auto out = path ("out.wav");
    // In this table, problems with the arguments or the settings end with 2, and an input file
    // that exists but cannot be rendered ends with 1.
    const Case cases[] = {
        { "no input", { "-o", out }, 2, "no input given" },
        { "missing input", { path ("missing.wav"), "-o", out }, 2, "no such file or folder" },
        { "text as audio", { path ("text.wav"), "-o", out }, 1, "not an audio file" },
        { "three channels", { path ("three.wav"), "-o", out }, 1, "3 channels: only mono and stereo" },
        { "absurd sample rate", { path ("slow.wav"), "-o", out }, 1, "a sample rate of 1000 Hz" },
        { "output through a link to the input",
          { path ("good.wav"), "-o", alias.getChildFile ("good.wav").getFullPathName(), "--overwrite" },
          2,
          "is an input" },
        { "refused with a new output folder",
          { path ("good.wav"), path ("text.wav"), "-o", path ("newfolder"), "--set", "Tone=200" },
          2,
          "takes 0 to 100" },
        { "unknown preset", { path ("good.wav"), "-o", out, "--preset", "Nope" }, 2, "no factory or user preset named \"Nope\"" },
        { "unknown parameter", { path ("good.wav"), "-o", out, "--set", "Volume=3" }, 2, "no parameter \"Volume\"" },
        { "out of range", { path ("good.wav"), "-o", out, "--set", "2- Seg Mix=150" }, 2, "takes 0 to 120" },
        { "damaged preset", { path ("good.wav"), "-o", out, "--preset-file", path ("broken.pl11") }, 2, "damaged" },
        { "damaged state", { path ("good.wav"), "-o", out, "--state", path ("broken.state") }, 2, "damaged" },
        { "deeply nested state", { path ("good.wav"), "-o", out, "--state", path ("deep.state") }, 2, "damaged" },
        { "empty preset name", { path ("good.wav"), "-o", out, "--preset", "" }, 2, "--preset needs a value" },
        { "empty output", { path ("good.wav"), "-o", " " }, 2, "-o needs a value" },
        { "missing output folder", { path ("good.wav"), "-o", path ("nowhere/out.wav") }, 2, "does not exist" },
        { "output is the input", { path ("good.wav"), "-o", path ("good.wav"), "--overwrite" }, 2, "is an input" },
        { "output exists", { path ("good.wav"), "-o", existing.getFullPathName() }, 2, "exists (add --overwrite" },
        { "unknown suffix", { path ("good.wav"), "-o", path ("out.mp3") }, 2, "names no format" },
        { "bad block", { path ("good.wav"), "-o", out, "--block", "0" }, 2, "--block takes" },
        { "negative timeline position", { path ("good.wav"), "-o", out, "--at", "-5" }, 2, "--at takes" },
        { "timeline position past its end", { path ("good.wav"), "-o", out, "--at", "99999999999999999" }, 2, "--at takes" },
        { "two settings", { path ("good.wav"), "-o", out, "--preset", "Funboi", "--state", path ("broken.state") }, 2, "at most one" },
        { "unknown option", { path ("good.wav"), "-o", out, "--loud" }, 2, "unknown option --loud" },
    };

    // No case may leave out.wav behind, whatever it was refused for.
    for (const auto& c : cases)
    {
        const auto run = render (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.name << ": " << run.output;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists()) << c.name;
    }

    // Whatever failed, nothing was left beside the outputs, and the existing
    // file and the input are as they were.
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    // The input keeps its 4000 frames, so no case wrote over it.
    EXPECT_EQ ((int) infoOf (good).frames, 4000);
    // The nine entries are the files made above, so no temporary file and no "newfolder" remain;
    // the alias lies beside the folder and is not counted.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 9); // no "newfolder" either
    // The link sits outside the work folder, so it is removed here.
    alias.deleteFile();

    // A file that cannot be written leaves no temporary file behind.
    juce::String error;
    // A write into a folder that does not exist must fail, and the unchanged count shows it left
    // no temporary file.
    EXPECT_FALSE (audio_files::write (folder.getChildFile ("no/such/folder.wav"), noise (2, 10), rate, SF_FORMAT_PCM_16, error));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 9);

    // A cut-off file is refused, and the good ones of a folder still come out.
    const auto outFolder = folder.getChildFile ("rendered");
    // One good and one cut input: the run fails as a whole with 1, yet still writes the good file
    // and nothing for the cut one.
    const auto mixed = render ({ path ("good.wav"), path ("cut.wav"), "-o", outFolder.getFullPathName() });
    EXPECT_EQ (mixed.exitCode, 1) << mixed.output;
    EXPECT_TRUE (mixed.output.contains ("1 of 2 files failed")) << mixed.output;
    EXPECT_TRUE (outFolder.getChildFile ("good.wav").existsAsFile());
    EXPECT_FALSE (outFolder.getChildFile ("cut.wav").exists());
}

TEST (RenderProgram, ListsPresetsParametersAndExplainsEveryOption)
{
    const auto presets = render ({ "--list-presets" });
    EXPECT_EQ (presets.exitCode, 0);
    EXPECT_TRUE (presets.output.contains ("Guitar/Dirty/Funboi")) << presets.output;
    // Counts newline characters, pinning the exact number of lines in the preset listing.
    EXPECT_EQ (presets.output.retainCharacters ("\n").length(), 35 + 3);

    const auto parameters = render ({ "--list-parameters" });
    EXPECT_EQ (parameters.exitCode, 0);
    // The parameter listing must name every canonical parameter, and it shows choice labels such
    // as "Series or Parallel".
    for (const auto& id : ModelTree::canonicalIds())
        EXPECT_TRUE (parameters.output.contains (id)) << id;
    EXPECT_TRUE (parameters.output.contains ("Series or Parallel"));

    const auto help = render ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // The help text must mention each option the program takes.
    for (const auto* option : { "--output", "--overwrite", "--bits", "--preset", "--preset-file", "--state", "--set", "--block", "--at",
                                "--keep-latency", "--jobs", "--quiet", "--list-presets", "--list-parameters" })
        EXPECT_TRUE (help.output.contains (option)) << option;
}
} // namespace

namespace
{
/** The program run with `arguments`, ended if it takes longer than
    `milliseconds`: a program that waits forever fails the test instead of
    hanging it. */
Run renderWithin (juce::StringArray arguments, int milliseconds)
{
    // Unlike render, this collects the output only after the program has ended within the bound.
    arguments.insert (0, PALIMPSESTER_RENDER_PROGRAM);
    juce::ChildProcess child;
    if (! child.start (arguments))
        return { -1, "could not start" };
    // If the time runs out, the child is killed and the case fails with the message below instead
    // of hanging the suite.
    if (! child.waitForProcessToFinish (milliseconds))
    {
        child.kill();
        return { -1, "still running after " + juce::String (milliseconds) + " ms" };
    }
    return { (int) child.getExitCode(), child.readAllProcessOutput() };
}

/** The hidden files a folder holds: what an interrupted write leaves. */
juce::StringArray hiddenFilesIn (const juce::File& folder)
{
    // Lists only files directly in the folder whose names start with a dot, which is where a
    // temporary output would show up.
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*"))
        names.add (file.getFileName());
    return names;
}

TEST (RenderProgram, DevicesPipesAndCutFilesAreRefusedAtOnce)
{
    TemporaryFolder work ("render-hostile");
    const auto& folder = work.folder;
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    writeWav (folder.getChildFile ("good.wav"), noise (2, 4000));

    // Settings from a device that never ends: the read stops at the bound.
    for (const auto* option : { "--state", "--preset-file" })
    {
        // /dev/zero never ends, so a reader without a bound would never finish; the program must
        // stop at 1 MiB and refuse.
        const auto run = renderWithin ({ path ("good.wav"), "-o", path ("out.wav"), option, "/dev/zero" }, 20000);
        EXPECT_EQ (run.exitCode, 2) << option << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("larger than 1 MiB")) << run.output;
    }

    // A FIFO as input is refused without waiting for a writer to open it.
    const auto fifo = folder.getChildFile ("pipe.wav");
    // Opening a FIFO for reading blocks until a writer appears, so the program must check the file
    // type before opening it; the 20 s bound turns a hang into a failure.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto piped = renderWithin ({ fifo.getFullPathName(), "-o", path ("out.wav") }, 20000);
    EXPECT_EQ (piped.exitCode, 1) << piped.output;
    EXPECT_TRUE (piped.output.contains ("not a regular file")) << piped.output;
    fifo.deleteFile();

    // A WAV cut at half the length its header states is reported, and
    // nothing is written.
    const auto half = folder.getChildFile ("half.wav");
    // 20000 frames are written and then half the bytes dropped, so the header still claims the
    // full length.
    writeWav (half, noise (2, 20000));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (half.loadFileAsData (bytes));
    ASSERT_TRUE (half.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    const auto cut = renderWithin ({ half.getFullPathName(), "-o", path ("out.wav") }, 20000);
    EXPECT_EQ (cut.exitCode, 1) << cut.output;
    EXPECT_TRUE (cut.output.contains ("ends after")) << cut.output;

    // None of the three refusals may leave an output or a hidden temporary file.
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    EXPECT_TRUE (hiddenFilesIn (folder).isEmpty()) << hiddenFilesIn (folder).joinIntoString (", ");
}

/** Interrupted (Ctrl-C) or told to end, the program removes the temporary
    file it was writing: a failure leaves nothing. */
TEST (RenderProgram, AnInterruptedRenderLeavesNothingBehind)
{
    TemporaryFolder work ("render-interrupted");
    const auto& folder = work.folder;
    const auto input = folder.getChildFile ("long.wav");
    // Thirty seconds of stereo, 1,440,000 frames, rendered below in 1-sample blocks, so the render
    // is still writing when the signal arrives.
    writeWav (input, noise (2, 48000 * 30));
    const auto output = folder.getChildFile ("out.wav");

    for (const int signalNumber : { SIGINT, SIGTERM })
    {
        const std::string program = PALIMPSESTER_RENDER_PROGRAM;
        const std::string in = input.getFullPathName().toStdString(), out = output.getFullPathName().toStdString();
        // posix_spawn needs a null-terminated argv; the pointers stay valid because the strings
        // outlive the call.
        std::vector<const char*> argv { program.c_str(), in.c_str(), "-o", out.c_str(), "--block", "1", "--quiet", nullptr };
        pid_t pid = 0;
        // Spawned directly rather than through juce::ChildProcess, because the pid is needed for
        // kill and waitpid.
        ASSERT_EQ (posix_spawn (&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*> (argv.data()), environ), 0);

        // Once it writes, it is interrupted.
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        // Polls every 5 ms until a hidden temporary file shows that writing has begun, for at most
        // 20 s.
        while (hiddenFilesIn (folder).isEmpty() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        ASSERT_FALSE (hiddenFilesIn (folder).isEmpty()) << "no temporary file appeared";

        kill (pid, signalNumber);
        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        // The program must end through the same signal, not by a normal exit, after it has removed
        // its temporary file.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber);

        EXPECT_TRUE (hiddenFilesIn (folder).isEmpty()) << hiddenFilesIn (folder).joinIntoString (", ");
        EXPECT_FALSE (output.exists());
    }
}

/** Without leave to replace, an output that another program wrote while
    this one rendered is left as it is, and the render fails. */
TEST (RenderProgram, AnOutputThatAppearsWhileRenderingIsNotReplaced)
{
    TemporaryFolder work ("render-race");
    const auto target = work.folder.getChildFile ("out.wav");

    for (const bool replace : { false, true })
    {
        // Each pass starts without the target, so opening the writer does not meet an existing
        // file.
        target.deleteFile();
        audio_files::Writer writer;
        juce::String error;
        // The writer is opened with or without leave to replace; the test expects no hidden file
        // after finish, either way.
        ASSERT_TRUE (writer.open (target, 2, rate, SF_FORMAT_PCM_24, replace, error)) << error;
        ASSERT_TRUE (writer.write (noise (2, 1000), 0, 1000));
        // Another program writes the target while the writer is still open.
        ASSERT_TRUE (target.replaceWithText ("written meanwhile"));

        // Finishing succeeds only with leave to replace. Without it, finish fails with a message
        // about the file that appeared, and that file keeps its text.
        EXPECT_EQ (writer.finish (error), replace) << error;
        EXPECT_EQ (target.loadFileAsString() == "written meanwhile", ! replace);
        EXPECT_TRUE (replace || error.contains ("appeared")) << error;
        EXPECT_TRUE (hiddenFilesIn (work.folder).isEmpty());
    }
}
} // namespace
