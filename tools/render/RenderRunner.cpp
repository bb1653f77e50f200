/*
 * Renders the planned jobs on a pool of threads, each job with its own plug-in instance built from
 * the same saved state, and reports each outcome. Workers take the next job index from a shared
 * atomic counter, stream that file block by block from reader through the instance to writer, then
 * record its summary or failure line under a mutex. Lines are printed in job order whichever job
 * finishes first, while the calling thread redraws a progress bar on the problems stream until all
 * jobs are done. The number of failed jobs is returned.
 */
#include "RenderRunner.h"
#include "AudioFiles.h"
#include "Rendering.h"

#include <chrono>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <thread>

namespace
{
// Example: 0.5 gives -6.0 dBFS; silence, where the logarithm is undefined, prints as -inf.
juce::String decibels (float level)
{
    return level > 0 ? juce::String (juce::Decibels::gainToDecibels (level, -200.0f), 1) + " dBFS" : "-inf dBFS";
}

struct SharedProgress
{
    // One slot per job, indexed like the jobs vector, so each worker writes only its own slot.
    explicit SharedProgress (size_t jobs) : lines (jobs), rendered (jobs, false), finished (jobs, false) {}

    std::atomic<juce::int64> samplesDone { 0 };
    std::atomic<int> filesDone { 0 }, failures { 0 };
    std::atomic<size_t> nextJob { 0 };

    // Under `output`: each job's line, printed in the order of the jobs.
    std::mutex output;
    std::vector<juce::String> lines;
    std::vector<bool> rendered, finished;
    // First job whose line is not yet printed; it only moves forward, over a run of finished jobs.
    size_t nextToPrint = 0;
};

/** Renders one file, reading, processing and writing a block at a time;
    the summary line, or the reason it failed. */
bool renderOne (const RenderJob& job, const juce::MemoryBlock& state, const RenderOptions& options, SharedProgress& shared,
                juce::String& line)
{
    audio_files::Reader reader;
    juce::String error;

    if (! reader.open (job.input, error))
    {
        line = job.input.getFullPathName() + ": " + error;
        return false;
    }

    // A fresh instance per file, for that file's channel count and sample rate, so nothing carries
    // over between files.
    auto instance = rendering::makeInstance (state, reader.channels(), reader.sampleRate(), options.blockSize);

    if (instance == nullptr)
    {
        line = job.input.getFullPathName() + ": the plug-in refused this file's layout or settings";
        return false;
    }

    audio_files::Writer writer;

    if (! writer.open (job.output, reader.channels(), reader.sampleRate(),
                       audio_files::outputSubtype (job.output, reader.subtype(), options.bits), options.overwrite, error))
    {
        line = job.output.getFullPathName() + ": " + error;
        return false;
    }

    rendering::LevelMeter in, out;
    const auto start = std::chrono::steady_clock::now();
    // Counts frames actually read, which can be fewer than the header states.
    juce::int64 frames = 0;

    // The read callback returns how many frames it got and the write callback whether the writer
    // took them; stream is also handed the shared counter that the progress bar reads.
    const auto streamed = rendering::stream (
        *instance, reader.channels(), options.blockSize, options.keepLatency, options.timelineStart,
        [&] (juce::AudioBuffer<float>& block, int wanted) {
        const auto got = reader.read (block, wanted);
        in.add (block, 0, got);
        frames += got;
        return got;
        },
        [&] (const juce::AudioBuffer<float>& block, int first, int count) {
        out.add (block, first, count);
        return writer.write (block, first, count);
    },
               &shared.samplesDone);

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // An unfinished writer leaves nothing behind.
    auto culprit = job.output;

    // A damaged input is blamed on the input path, the other failures on the output. The first
    // reason that applies wins, and with any reason set finish is never called, so the unfinished
    // writer leaves no output.
    if (reader.failed())
    {
        error = reader.whyFailed();
        culprit = job.input;
    }
    else if (! streamed)
        error = "writing failed (is the disk full?)";
    else if (! out.allFinite())
        error = "the effect gave samples that are not numbers; nothing was written";

    // finish can fail on its own, for example when a file took the target's name meanwhile and
    // overwrite is off; its reason then fills error.
    if (error.isNotEmpty() || ! writer.finish (error))
    {
        line = culprit.getFullPathName() + ": " + error;
        return false;
    }

    // Example: 441000 frames at 44100 Hz is 10.00 s; rendered in 0.5 s that prints 20x real time.
    // Zero elapsed time prints 0x instead of dividing by zero.
    const auto duration = (double) frames / reader.sampleRate();
    const auto inLevels = in.levels(), outLevels = out.levels();
    line = job.input.getFileName() + " -> " + job.output.getFullPathName() + ": " + juce::String (duration, 2) + " s, in peak "
           + decibels (inLevels.peak) + " rms " + decibels (inLevels.rms) + ", out peak " + decibels (outLevels.peak) + " rms "
           + decibels (outLevels.rms) + ", " + juce::String (juce::roundToInt (seconds > 0 ? duration / seconds : 0.0)) + "x real time";
    return true;
}

void drawProgress (std::ostream& to, double fraction, int filesDone, size_t files)
{
    constexpr int width = 30;
    // fraction 0.5 fills 15 of 30 cells and shows 50%; the leading carriage return redraws the
    // same terminal line.
    const auto filled = juce::jlimit (0, width, (int) (fraction * width));
    to << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.') << "] " << std::setw (3)
       << (int) (fraction * 100) << "%  " << filesDone << "/" << files << " files" << std::flush;
}
} // namespace

int runRenderJobs (const std::vector<RenderJob>& jobs, const juce::MemoryBlock& state, const RenderOptions& options, bool showProgress,
                   std::ostream& report, std::ostream& problems)
{
    SharedProgress shared (jobs.size());

    // The progress bar counts input frames; the headers tell the lengths.
    juce::int64 totalFrames = 0;
    // A header that cannot be read counts 0 frames; the jmax below keeps the division defined even
    // when all do.
    for (const auto& job : jobs)
        totalFrames += audio_files::lengthInFrames (job.input);

    // At least one thread and never more than jobs: 3 jobs on 8 cores give 3 threads; a
    // hardware_concurrency of 0 becomes 1.
    const auto threads =
        (size_t) juce::jlimit (1, (int) jobs.size(), options.jobs > 0 ? options.jobs : (int) std::thread::hardware_concurrency());
    std::vector<std::thread> workers;

    for (size_t t = 0; t < threads; ++t)
    {
        workers.emplace_back ([&] {
            // The atomic post-increment hands each index to exactly one worker; a worker stops
            // once the counter passes the last job.
            for (auto next = shared.nextJob++; next < jobs.size(); next = shared.nextJob++)
            {
                juce::String line;
                bool rendered = false;

                // A file that needs more memory than there is fails alone.
                try
                {
                    rendered = renderOne (jobs[next], state, options, shared, line);
                }
                catch (const std::exception& e)
                {
                    // Any std::exception becomes this file's failure line; rendered stays false,
                    // so it counts as a failure.
                    line = jobs[next].input.getFullPathName() + ": " + e.what();
                }

                const std::lock_guard<std::mutex> hold (shared.output);
                shared.lines[next] = line;
                shared.rendered[next] = rendered;
                shared.finished[next] = true;
                shared.failures += rendered ? 0 : 1;
                ++shared.filesDone;

                // Prints every consecutive finished job from nextToPrint on: if job 2 finishes
                // before 0 and 1, its line waits until both are done. Successes go to report,
                // failures to problems.
                for (; shared.nextToPrint < jobs.size() && shared.finished[shared.nextToPrint]; ++shared.nextToPrint)
                {
                    // Clears the bar's line first, since the bar is drawn on the problems stream.
                    if (showProgress)
                        problems << "\r\033[K";
                    (shared.rendered[shared.nextToPrint] ? report : problems) << shared.lines[shared.nextToPrint] << std::endl;
                }
            }
        });
    }

    // Drawing holds the same mutex as the workers, so a bar never lands inside a printed line;
    // once the last file finishes, 100% is shown.
    while (showProgress && shared.filesDone < (int) jobs.size())
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        const std::lock_guard<std::mutex> hold (shared.output);
        const auto fraction = juce::jlimit (0.0, 1.0, (double) shared.samplesDone / (double) juce::jmax ((juce::int64) 1, totalFrames));
        drawProgress (problems, shared.filesDone == (int) jobs.size() ? 1.0 : fraction, shared.filesDone, jobs.size());
    }

    // Workers capture locals by reference, so all must be joined before returning.
    for (auto& worker : workers)
        worker.join();

    if (showProgress)
        problems << "\r\033[K" << std::flush;

    return shared.failures;
}
