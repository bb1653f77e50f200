#include "RenderPlan.h"
#include "AudioFiles.h"

#include <set>

namespace
{
/** The audio files directly inside a folder, by name. */
juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (audio_files::hasAudioSuffix (file))
            files.add (file);

    files.sort();
    return files;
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

    const auto toFolder = anyFolder || inputs.size() > 1 || options.output.isDirectory();

    if (toFolder)
    {
        if (options.output.existsAsFile())
        {
            error = "the output must be a folder for several inputs: " + options.output.getFullPathName() + " is a file";
            return false;
        }

        if (! options.output.isDirectory() && ! options.output.createDirectory())
        {
            error = "cannot create the output folder " + options.output.getFullPathName();
            return false;
        }
    }

    std::set<juce::String> inputPaths, outputPaths;
    for (const auto& input : inputs)
        inputPaths.insert (input.getLinkedTarget().getFullPathName());

    jobs.clear();

    for (const auto& input : inputs)
    {
        const auto output = toFolder ? options.output.getChildFile (input.getFileName()) : options.output;
        const auto outputPath = output.getLinkedTarget().getFullPathName();

        if (! audio_files::hasAudioSuffix (output))
            error = output.getFullPathName() + ": the suffix names no format we write (.wav, .aif, .aiff, .flac)";
        else if (inputPaths.count (outputPath) != 0)
            error = output.getFullPathName() + " is an input: it is never overwritten";
        else if (! outputPaths.insert (outputPath).second)
            error = "two inputs would both be written to " + output.getFullPathName();
        else if (output.exists() && ! options.overwrite)
            error = output.getFullPathName() + " exists (add --overwrite to replace it)";
        else if (output.isDirectory())
            error = output.getFullPathName() + " is a folder";

        if (error.isNotEmpty())
            return false;

        jobs.push_back ({ input, output });
    }

    return true;
}
