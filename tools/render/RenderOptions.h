#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What the command line asks for. */
struct RenderOptions
{
    std::vector<juce::File> inputs; // files and folders, as given
    juce::File output;              // a file, or a folder for many inputs
    bool overwrite = false;

    juce::String presetName;
    juce::File presetFile;
    juce::File stateFile;
    juce::StringArray overrides; // "ID or name=value", in order

    int blockSize = 512;
    juce::int64 timelineStart = 0; // where on a DAW's timeline the inputs start
    int jobs = 0;                  // 0: one per core
    juce::String bits;             // "16", "24", "32f", or empty: as the input
    bool keepLatency = false;
    bool quiet = false;

    bool showHelp = false;
    bool listPresets = false;
    bool listParameters = false;
    juce::String listFormat = "text"; // of --list-parameters: text, tsv or json
};

/** Reads the arguments (without the program name); on a mistake returns
    nothing and says why in `error`. Relative paths are taken from `cwd`. */
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, const juce::File& cwd, juce::String& error);

/** The --help text. */
juce::String renderHelpText();
