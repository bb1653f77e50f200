// palimpsester-render: runs audio files through the effect from the command
// line, with the same processor the hosts load. See --help.
#include "AudioFiles.h"
#include "RenderOptions.h"
#include "RenderPlan.h"
#include "RenderRunner.h"
#include "RenderSettings.h"

#include <iostream>
#include <unistd.h>

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseRenderOptions (arguments, juce::File::getCurrentWorkingDirectory(), error);

    if (! options)
    {
        std::cerr << "palimpsester-render: " << error << "\n";
        return 2;
    }

    if (options->showHelp)
    {
        std::cout << renderHelpText();
        return 0;
    }

    // Parameter trees, timers and the undo history expect the framework's
    // message machinery; no window is opened.
    const juce::ScopedJuceInitialiser_GUI framework;

    // One instance takes the settings; every rendering instance restores
    // them from its state, so a mistake is found before any file is touched.
    PluginProcessor settings;

    if (options->listPresets || options->listParameters)
    {
        std::cout << (options->listPresets ? render_settings::presetList (settings)
                                           : render_settings::parameterList (settings, options->listFormat));
        return 0;
    }

    std::vector<RenderJob> jobs;

    if (! render_settings::apply (settings, *options, error) || ! planRenderJobs (*options, jobs, error))
    {
        std::cerr << "palimpsester-render: " << error << "\n";
        return 2;
    }

    juce::MemoryBlock state;
    settings.getStateData (state, false);

    audio_files::removeTemporaryFilesOnInterrupt();
    const auto showProgress = ! options->quiet && isatty (STDERR_FILENO) != 0;
    const auto failures = runRenderJobs (jobs, state, *options, showProgress, std::cout, std::cerr);

    if (failures > 0)
        std::cerr << "palimpsester-render: " << failures << " of " << jobs.size() << " files failed\n";

    return failures > 0 ? 1 : 0;
}
