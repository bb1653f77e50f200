/*
 * Turns the parsed options into input/output pairs: folders among the inputs are expanded to their
 * audio files, each input gets its output path, and every pair is checked before anything on disk
 * changes. Outputs go into a folder whenever a folder was given, more than one file results, or
 * the output already is a folder. The first pair that fails a check stops planning with its
 * reason; only after all pairs pass is a missing output folder created.
 */
#include "RenderPlan.h"
#include "AudioFiles.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace
{
/** The audio files directly inside a folder, by name. */
juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    // Not recursive and hidden files are skipped; sorting by path gives a stable job order, which
    // is also the order in which summary lines are printed.
    juce::Array<juce::File> files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false))
        if (audio_files::hasAudioSuffix (file))
            files.add (file);

    files.sort();
    return files;
}
/** Whether two paths name the same file, through links of any kind. */
bool sameFile (const juce::File& a, const juce::File& b)
{
    struct stat first
    {
    }, second {};
    // Comparing device and inode catches one file reached by two paths, such as through a symbolic
    // or hard link. If either path cannot be stat'ed, for instance an output not yet created, the
    // answer is false.
    return stat (a.getFullPathName().toRawUTF8(), &first) == 0 && stat (b.getFullPathName().toRawUTF8(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace

bool planRenderJobs (const RenderOptions& options, std::vector<RenderJob>& jobs, juce::String& error)
{
    juce::Array<juce::File> inputs;
    bool anyFolder = false;

    for (const auto& input : options.inputs)
    {
        if (input.isDirectory())
        {
            anyFolder = true;
            inputs.addArray (audioFilesIn (input));
        }
        else if (input.existsAsFile())
            inputs.add (input);
        else
        {
            error = "no such file or folder: " + input.getFullPathName();
            return false;
        }
    }

    if (inputs.isEmpty())
    {
        error = "no audio files (.wav, .aif, .aiff, .flac) in the inputs given";
        return false;
    }

    // Example: a single a.wav with -o out.wav gives out.wav; a.wav and b.wav with -o out give
    // out/a.wav and out/b.wav.
    const auto toFolder = anyFolder || inputs.size() > 1 || options.output.isDirectory();

    if (toFolder && options.output.existsAsFile())
    {
        error = "the output must be a folder for several inputs: " + options.output.getFullPathName() + " is a file";
        return false;
    }

    std::set<juce::String> outputPaths;
    jobs.clear();

    for (const auto& input : inputs)
    {
        const auto output = toFolder ? options.output.getChildFile (input.getFileName()) : options.output;
        // Plain path equality still covers an output that does not exist, where sameFile's stat
        // fails.
        const auto isAnInput =
            std::any_of (inputs.begin(), inputs.end(), [&output] (const juce::File& i) { return i == output || sameFile (i, output); });

        // The first check that applies gives the reason; in folder mode two inputs named x.wav
        // from different folders map to one output and are caught by the set of paths.
        if (! audio_files::hasAudioSuffix (output))
            error = output.getFullPathName() + ": the suffix names no format we write (.wav, .aif, .aiff, .flac)";
        else if (isAnInput)
            error = output.getFullPathName() + " is an input: it is never overwritten";
        else if (! outputPaths.insert (output.getFullPathName()).second)
            error = "two inputs would both be written to " + output.getFullPathName();
        else if (output.isDirectory())
            error = output.getFullPathName() + " is a folder";
        else if (output.exists() && ! options.overwrite)
            error = output.getFullPathName() + " exists (add --overwrite to replace it)";
        else if (! toFolder && ! output.getParentDirectory().isDirectory())
            error = "the output folder " + output.getParentDirectory().getFullPathName() + " does not exist";
        else if (output.getParentDirectory().isDirectory() && ! output.getParentDirectory().hasWriteAccess())
            error = "the output folder " + output.getParentDirectory().getFullPathName() + " is not writable";

        if (error.isNotEmpty())
            return false;

        jobs.push_back ({ input, output });
    }

    // Made only once the whole command has been found sound.
    if (toFolder && ! options.output.isDirectory() && ! options.output.createDirectory())
    {
        error = "cannot create the output folder " + options.output.getFullPathName();
        return false;
    }

    return true;
}
