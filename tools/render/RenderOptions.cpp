/*
 * Turns the command line into a RenderOptions in one pass from left to right, then checks the
 * whole. Each option that takes a value consumes the next argument, whatever it looks like, and is
 * checked as it is read, so the first mistake ends parsing with its reason in error. Single-valued
 * options keep the last one given, while --set and the inputs accumulate in order. Help and list
 * requests return before inputs and an output are demanded, but only after the rule that at most
 * one settings source is given.
 */
#include "RenderOptions.h"

namespace
{
// Accepts only plain decimal digits, so no sign, space or fraction; leading zeros are fine ("0512"
// gives 512). At most nine digits keeps getIntValue within int, since 999999999 fits; a ten-digit
// text such as "4294967296" is refused before it is parsed. value is assigned before the range
// check, so on false it may hold the rejected number.
bool wholeNumberIn (const juce::String& text, int low, int high, int& value)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 9)
        return false;

    value = text.getIntValue();
    return value >= low && value <= high;
}
} // namespace

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, const juce::File& cwd, juce::String& error)
{
    RenderOptions options;
    // Relative texts are resolved against cwd rather than the process's current folder.
    const auto path = [&cwd] (const juce::String& text) { return cwd.getChildFile (text); };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Only these options take the following argument as their value; every other option is a
        // bare flag.
        const auto takesValue = argument == "-o" || argument == "--output" || argument == "--preset" || argument == "--preset-file"
                                || argument == "--state" || argument == "--set" || argument == "--block" || argument == "--jobs"
                                || argument == "--bits" || argument == "--at" || argument == "--format";

        // A value-taking option given last has nothing to consume.
        if (takesValue && i + 1 >= arguments.size())
        {
            error = argument + " needs a value";
            return std::nullopt;
        }

        // The value is consumed even if it starts with a dash, so "-o --quiet" names an output
        // file "--quiet" under cwd rather than setting quiet.
        const auto value = takesValue ? arguments[i + 1] : juce::String();
        i += takesValue ? 1 : 0;

        // An empty name or path would quietly mean the defaults, or the
        // working folder.
        if (takesValue && value.trim().isEmpty())
        {
            error = argument + " needs a value, not an empty text";
            return std::nullopt;
        }

        // Flags may repeat harmlessly; a later --output, --preset, --preset-file, --state,
        // --block, --jobs, --bits, --at or --format replaces an earlier one.
        if (argument == "-h" || argument == "--help")
            options.showHelp = true;
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--list-parameters")
            options.listParameters = true;
        else if (argument == "-o" || argument == "--output")
            options.output = path (value);
        else if (argument == "--overwrite")
            options.overwrite = true;
        else if (argument == "--preset")
            options.presetName = value;
        else if (argument == "--preset-file")
            options.presetFile = path (value);
        else if (argument == "--state")
            options.stateFile = path (value);
        else if (argument == "--set")
            options.overrides.add (value);
        else if (argument == "--keep-latency")
            options.keepLatency = true;
        else if (argument == "-q" || argument == "--quiet")
            options.quiet = true;
        else if (argument == "--block")
        {
            // The range is inclusive: 1 and 65536 pass, 0 and 65537 do not.
            if (! wholeNumberIn (value, 1, 65536, options.blockSize))
            {
                error = "--block takes a whole number from 1 to 65536, not \"" + value + "\"";
                return std::nullopt;
            }
        }
        else if (argument == "--format")
        {
            // Matched exactly and case-sensitively, so "JSON" is refused.
            if (value != "text" && value != "tsv" && value != "json")
            {
                error = "--format takes text, tsv or json, not \"" + value + "\"";
                return std::nullopt;
            }

            options.listFormat = value;
        }
        else if (argument == "--at")
        {
            // Up to 2^50 samples, the timeline the plug-in keeps to: over 40
            // years at 768 kHz.
            if (value.isEmpty() || ! value.containsOnly ("0123456789") || value.length() > 15
                || value.getLargeIntValue() > (juce::int64 (1) << 50))
            {
                error = "--at takes a whole number of samples from 0 to 1125899906842624, not \"" + value + "\"";
                return std::nullopt;
            }

            // The digit limit checked above keeps getLargeIntValue far inside int64, so the parse
            // cannot overflow.
            options.timelineStart = value.getLargeIntValue();
        }
        else if (argument == "--jobs")
        {
            // The default 0, meaning one per core, cannot be asked for here: an explicit --jobs
            // must be at least 1.
            if (! wholeNumberIn (value, 1, 256, options.jobs))
            {
                error = "--jobs takes a whole number from 1 to 256, not \"" + value + "\"";
                return std::nullopt;
            }
        }
        else if (argument == "--bits")
        {
            // Whether the output's container can hold the chosen format is decided where the
            // output is written, through audio_files::outputSubtype.
            if (value != "16" && value != "24" && value != "32f")
            {
                error = "--bits takes 16, 24 or 32f, not \"" + value + "\"";
                return std::nullopt;
            }
            options.bits = value;
        }
        else if (argument.startsWith ("-") && argument != "-")
        {
            error = "unknown option " + argument + " (see --help)";
            return std::nullopt;
        }
        else
            options.inputs.push_back (path (argument));
    }

    // --set overrides are not counted, because they apply on top of any one source. Example:
    // --preset A --state s.xml counts 2 and is refused.
    const auto settingsGiven = (options.presetName.isNotEmpty() ? 1 : 0) + (options.presetFile != juce::File() ? 1 : 0)
                               + (options.stateFile != juce::File() ? 1 : 0);

    if (settingsGiven > 1)
    {
        error = "give at most one of --preset, --preset-file and --state (--set may follow any)";
        return std::nullopt;
    }

    // Help and lists need neither inputs nor an output, yet every other argument given with them
    // has still been parsed and checked above.
    if (options.showHelp || options.listPresets || options.listParameters)
        return options;

    if (options.inputs.empty())
    {
        error = "no input given (see --help)";
        return std::nullopt;
    }

    // A default-constructed File means -o was never given; whether it must be a folder is decided
    // later, once folders among the inputs are expanded.
    if (options.output == juce::File())
    {
        error = "no output given: -o FILE, or -o FOLDER for many inputs";
        return std::nullopt;
    }

    return options;
}

juce::String renderHelpText()
{
    // The limits, choices and defaults listed here repeat those enforced in parseRenderOptions and
    // set in RenderOptions, so a change to one needs the same change in the other.
    return R"(palimpsester-render: runs audio files through Palimpsester, offline.

Usage:
  palimpsester-render [options] INPUT... -o OUTPUT
  palimpsester-render --list-presets | --list-parameters [--format text|tsv|json] | --help

Inputs and outputs:
  INPUT...            audio files (WAV, AIFF, FLAC), or folders: every audio file
                      directly inside them. Mono and stereo; more channels are refused.
  -o, --output PATH   a file for one input; for several inputs or a folder, a folder
                      (created if missing) that receives each file under its own name.
                      The output format follows the suffix (.wav, .aif/.aiff, .flac).
  --overwrite         replace existing output files (an input is never replaced).
  --bits 16|24|32f    sample format of the output (default: the input's, or 24-bit
                      where the output format cannot hold it; FLAC has no 32f).

Settings (a preset, then the --set overrides on top):
  --preset NAME       a factory preset by name, or a user preset by its title from the
                      data folder (see --list-presets).
  --preset-file FILE  a user preset file (.pl11).
  --state FILE        a state document as a host stores it (the plug-in's saved state).
  --set "ID=VALUE"    set one parameter by ID or name, e.g. --set "Tone=40"
                      --set "2- Seg Mix=80"; Mode takes Series, Parallel, 0 or 1.
                      Values out of range are refused (see --list-parameters).

Processing:
  --block N           the host block size to emulate (1 to 65536, default 512); the
                      output is the same for every block size.
  --at SAMPLES        play each file as a DAW plays a region that starts at this
                      sample of its timeline, with the transport starting there
                      (default 0): the output equals such a DAW export.
  --keep-latency      keep the plug-in's delay at the start; by default it is trimmed
                      and the tail flushed with silence, so that the output lines up
                      with the input sample for sample and has the same length.
  --jobs N            files rendered at once, each with its own plug-in instance
                      (default: one per core).
  -q, --quiet         no progress bar (it is also off when standard error is not a
                      terminal); the one-line summary per file still goes to standard
                      output.

Lists:
  --list-presets      the factory presets by category, and the user's presets.
  --list-parameters   every parameter: ID, range, default. With --format tsv or json,
                      for programs: ID, LV2 symbol, name, range, default, kind of
                      values (continuous, whole, choice), unit and choices.

Exit status: 0 when every file was rendered, 1 when any failed, 2 for a wrong command.
An output is written to a temporary file beside it and renamed only when complete.
)";
}
