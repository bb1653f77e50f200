// palimpsester-lv2-ttl: writes the LV2 bundle's description beside the
// plug-in's binary: the manifest, the plug-in with one port per parameter
// (from the parameter table, through the same descriptions the renderer
// lists), and the 36 presets ("Default" and the factory presets) as port
// values with the state the plug-in's own menu loads.
//
// Usage: palimpsester-lv2-ttl BUNDLE_FOLDER BINARY_FILE_NAME
#include <ParameterDescriptions.h>
#include <ProductIdentity.h>
#include <lv2/Lv2Ports.h>

#include <iostream>

namespace
{
const juce::String uri (JucePlugin_LV2URI);

// Every subject in the three Turtle files hangs off this URI: the plug-in itself, its UI as uri +
// ":UI", and each preset as uri + ":presetN".
juce::String quotedTurtle (const juce::String& text)
{
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just added before each quote. For example, a"b becomes "a\"b".
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

/** A decimal literal, also for whole numbers ("68.0"): Turtle reads "68"
    as an integer, which hosts hand to a port as an integer's bits. */
juce::String number (double value)
{
    // Other values are rounded to four decimal places, so 0.123456 is written as 0.1235.
    return juce::String (value, value == std::floor (value) ? 1 : 4);
}

// Each of the three files starts with this whole block, so each can be parsed on its own.
const char* prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                       "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                       "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                       "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                       "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                       "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                       "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                       "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                       "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                       "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

/** The presets of the manifest: "Default" and the factory presets in
    menu order, under the addresses version 1.1.3 gave them. */
struct Preset
{
    // Address and label end up in both manifest.ttl and presets.ttl, which must name the same
    // subjects.
    juce::String address, label;
    // Plain parameter values, in the order describeParameters gives; presetDescriptions pairs them
    // with symbols by position only.
    std::vector<double> values;
    // The processor's getStateInformation block, base64-encoded, stored under the state key in
    // presets.ttl.
    juce::String state;
};

std::vector<Preset> presets()
{
    std::vector<Preset> list;
    // The wrapper type is set before construction so the processor is created as the LV2 wrapper
    // would create it. It is reset right after so that later processors are not tagged as well.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    PluginProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    const auto take = [&] (const juce::String& label) {
        Preset preset;
        // The number comes from the list size before the push, so "Default" gets ":preset1" and
        // the factory presets follow in listing order from ":preset2".
        preset.address = uri + ":preset" + juce::String ((int) list.size() + 1);
        preset.label = label;
        // Normalised values are converted back to the parameter's own range, the one its port's
        // minimum and maximum use.
        for (const auto& parameter : describeParameters (processor))
            preset.values.push_back (
                processor.tree.parameter (parameter.id)->convertFrom0to1 (processor.tree.parameter (parameter.id)->getValue()));
        juce::MemoryBlock state;
        // The state is taken after the values, from the same processor, so port values and state
        // describe the same preset.
        processor.getStateInformation (state);
        preset.state = state.toBase64Encoding();
        list.push_back (preset);
    };

    take ("Default");

    // Every factory preset is loaded into the one processor in turn, and take records whatever it
    // left behind.
    for (const auto& factory : processor.presetManager.factoryListing())
    {
        if (const auto loaded = processor.presetManager.loadPreset (factory.id); loaded.failed())
            throw std::runtime_error (loaded.getErrorMessage().toStdString());

        take (factory.name);
    }

    return list;
}

// "%" maps to the standard percent unit. Any other non-empty unit becomes a unit of its own: "dB"
// gets label and symbol "dB" and renders as "%f dB". An empty unit adds no line.
juce::String unitOf (const juce::String& unit)
{
    if (unit == "%")
        return "\t\tunits:unit units:pc ;\n";

    if (unit.isNotEmpty())
        return "\t\tunits:unit [ a units:Unit ; rdfs:label " + quotedTurtle (unit) + " ; units:symbol " + quotedTurtle (unit)
               + " ; units:render " + quotedTurtle ("%f " + unit) + " ] ;\n";

    return {};
}

juce::String pluginDescription (const std::vector<ParameterDescription>& parameters)
{
    // A version of "1.2.3" gives minor version 2 and micro version 3. A missing part comes out as
    // an empty string, since StringArray returns one for an out-of-range index.
    const auto version = juce::StringArray::fromTokens (product_identity::version(), ".", {});
    juce::String ttl (prefixes);
    ttl << "<" << uri << ">\n"
        << "\ta lv2:Plugin , lv2:DistortionPlugin ;\n"
        << "\tdoap:name " << quotedTurtle (product_identity::name()) << " ;\n"
        << "\tlv2:minorVersion " << version[1] << " ;\n"
        << "\tlv2:microVersion " << version[2] << " ;\n"
        << "\tdoap:maintainer [ a foaf:Person ; foaf:name " << quotedTurtle (product_identity::maker()) << " ; foaf:homepage <"
        << JucePlugin_ManufacturerWebsite << "> ; foaf:mbox <" << JucePlugin_ManufacturerEmail << "> ] ;\n"
        << "\tdoap:release [ a doap:Version ; doap:revision " << quotedTurtle (product_identity::version()) << " ] ;\n"
        << "\tlv2:requiredFeature urid:map ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui <" << uri << ":UI> ;\n";

    // The ports in index order (see Lv2Ports.h).
    const auto audio = [&] (uint32_t index, bool input, int channel) {
        // Channel 0 is designated left and every other channel right.
        const auto side = channel == 0 ? "left" : "right";
        ttl << "\tlv2:port [\n\t\ta lv2:" << (input ? "Input" : "Output") << "Port , lv2:AudioPort ;\n"
            << "\t\tlv2:index " << (int) index << " ;\n"
            << "\t\tlv2:symbol \"audio_" << (input ? "in" : "out") << "_" << channel + 1 << "\" ;\n"
            << "\t\tlv2:name \"Audio " << (input ? "In" : "Out") << " " << channel + 1 << "\" ;\n"
            << "\t\tlv2:designation pg:" << side << " ;\n\t] ;\n";
    };

    for (int c = 0; c < (int) lv2_ports::audioChannels; ++c)
        audio (lv2_ports::audioIn + (uint32_t) c, true, c);
    for (int c = 0; c < (int) lv2_ports::audioChannels; ++c)
        audio (lv2_ports::audioOut + (uint32_t) c, false, c);

    ttl << "\tlv2:port [\n\t\ta lv2:InputPort , atom:AtomPort ;\n"
        << "\t\tlv2:index " << (int) lv2_ports::timePosition << " ;\n"
        << "\t\tlv2:symbol \"control\" ;\n\t\tlv2:name \"Control\" ;\n"
        << "\t\tatom:bufferType atom:Sequence ;\n"
        << "\t\tatom:supports time:Position ;\n"
        << "\t\tlv2:designation lv2:control ;\n\t] ;\n";

    ttl << "\tlv2:port [\n\t\ta lv2:OutputPort , atom:AtomPort ;\n"
        << "\t\tlv2:index " << (int) lv2_ports::notify << " ;\n"
        << "\t\tlv2:symbol \"notify\" ;\n\t\tlv2:name \"Notify\" ;\n"
        << "\t\tatom:bufferType atom:Sequence ;\n\t] ;\n";

    ttl << "\tlv2:port [\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << (int) lv2_ports::latency << " ;\n"
        << "\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n"
        << "\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 65536 ;\n"
        << "\t\tlv2:designation lv2:latency ;\n"
        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , pprop:notOnGUI ;\n\t] ;\n";

    ttl << "\tlv2:port [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << (int) lv2_ports::freeWheeling << " ;\n"
        << "\t\tlv2:symbol \"freeWheeling\" ;\n\t\tlv2:name \"Free Wheeling\" ;\n"
        << "\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t\tlv2:designation lv2:freeWheeling ;\n"
        << "\t\tlv2:portProperty lv2:toggled , pprop:notOnGUI ;\n\t] ;\n";

    // This port ends with "]" and no separator: each parameter port below supplies its own leading
    // " ;". The closing " ." then ends the subject whether there are parameters or not.
    ttl << "\tlv2:port [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << (int) lv2_ports::enabled << " ;\n"
        << "\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n"
        << "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t\tlv2:designation lv2:enabled ;\n"
        << "\t\tlv2:portProperty lv2:toggled , pprop:notOnGUI ;\n\t]";

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& p = parameters[i];
        ttl << " ;\n\tlv2:port [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << (int) (lv2_ports::firstParameter + i) << " ;\n"
            << "\t\tlv2:symbol " << quotedTurtle (p.lv2Symbol) << " ;\n"
            << "\t\tlv2:name " << quotedTurtle (p.name) << " ;\n"
            << "\t\tlv2:default " << number (p.defaultValue) << " ;\n"
            << "\t\tlv2:minimum " << number (p.minimum) << " ;\n"
            << "\t\tlv2:maximum " << number (p.maximum) << " ;\n"
            << unitOf (p.unit);

        if (p.values == "whole")
            ttl << "\t\tlv2:portProperty lv2:integer ;\n";

        // Choice values are indices: choices A, B, C get scale points 0, 1 and 2, and the port
        // carries the chosen index.
        if (p.values == "choice")
        {
            ttl << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n";
            for (int c = 0; c < p.choices.size(); ++c)
                ttl << "\t\tlv2:scalePoint [ rdfs:label " << quotedTurtle (p.choices[c]) << " ; rdf:value " << c << " ] ;\n";
        }

        ttl << "\t]";
    }

    ttl << " .\n";
    return ttl;
}

// The file names given here must match those main writes, palimpsester.ttl and presets.ttl, or
// hosts will not find the plug-in's ports or preset values.
juce::String manifest (const juce::String& binary, const std::vector<Preset>& list)
{
    juce::String ttl (prefixes);
    ttl << "<" << uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << binary << "> ;\n\trdfs:seeAlso <palimpsester.ttl> .\n\n";

    // The editor, which needs the plug-in instance and the host's idle
    // calls; hosts without them show their generic controls.
    ttl << "<" << uri << ":UI>\n\ta ui:X11UI ;\n\tlv2:binary <" << binary << "> ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
        << "\tlv2:extensionData ui:idleInterface .\n\n";

    // Only the label is listed here; hosts read each preset's values from presets.ttl.
    for (const auto& preset : list)
        ttl << "<" << preset.address << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" << uri << "> ;\n\trdfs:label "
            << quotedTurtle (preset.label) << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";

    return ttl;
}

// The parameters must be the same list, in the same order, as the one each preset's values were
// collected with, because values[i] is read by index.
juce::String presetDescriptions (const std::vector<ParameterDescription>& parameters, const std::vector<Preset>& list)
{
    juce::String ttl (prefixes);

    for (const auto& preset : list)
    {
        ttl << "<" << preset.address << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" << uri << "> ;\n\trdfs:label "
            << quotedTurtle (preset.label) << " ;\n";

        for (size_t i = 0; i < parameters.size(); ++i)
            ttl << "\tlv2:port [ lv2:symbol " << quotedTurtle (parameters[i].lv2Symbol) << " ; pset:value " << number (preset.values[i])
                << " ] ;\n";

        // The state travels as one base64 string under the plug-in's own key, alongside the port
        // values.
        ttl << "\tstate:state [ <" << uri << lv2_ports::stateKeySuffix() << "> " << quotedTurtle (preset.state) << " ] .\n\n";
    }

    return ttl;
}

bool write (const juce::File& file, const juce::String& text)
{
    // Replaces any existing file, written as 8-bit text with no byte-order mark and "\n" line
    // endings.
    if (file.replaceWithText (text, false, false, "\n"))
        return true;

    std::cerr << "palimpsester-lv2-ttl: cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    // Exit status 2 marks wrong usage; 1 marks a failure while generating or writing.
    if (argc != 3)
    {
        std::cerr << "usage: palimpsester-lv2-ttl BUNDLE_FOLDER BINARY_FILE_NAME\n";
        return 2;
    }

    // The framework must be initialised before any processor is constructed.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative folder is resolved against the working directory; an absolute one is used as
    // given.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    try
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        // A fresh processor with the same wrapper type, so the parameter descriptions and port
        // defaults reflect its initial state, not a loaded preset.
        PluginProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        const auto parameters = describeParameters (processor);
        const auto list = presets();

        // The && chain stops at the first failure, so files already written stay and later ones
        // are skipped. createDirectory also succeeds when the folder already exists.
        const auto written = folder.createDirectory().wasOk() && write (folder.getChildFile ("manifest.ttl"), manifest (argv[2], list))
                             && write (folder.getChildFile ("palimpsester.ttl"), pluginDescription (parameters))
                             && write (folder.getChildFile ("presets.ttl"), presetDescriptions (parameters, list));
        return written ? 0 : 1;
    }
    catch (const std::exception& failure)
    {
        // Any exception while building processors or presets ends the run with status 1 and its
        // message.
        std::cerr << "palimpsester-lv2-ttl: " << failure.what() << "\n";
        return 1;
    }
}
