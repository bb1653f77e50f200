/*
 * Describes every plug-in parameter in the `kinds` table. Global kinds appear once; per-stage
 * kinds are repeated for each stage. `parameters()` expands the table once into a fixed list that
 * feeds the parameter layout, the canonical ID list and the text-to-value lookups. Under LV2 the
 * tree is built with LV2-safe IDs, and liveId, canonicalId and withIdsMapped translate between
 * those and the canonical IDs that other code and stored documents use. The static lists are built
 * on first use.
 */
#include "ModelTree.h"

#include <vorn_dsp/vorn_dsp.h>
#include <vorn_gui/vorn_gui.h>

const juce::Identifier treeIdentifier ("Pl11");

const std::vector<std::string> ModelTree::modeChoices { "Series", "Parallel" };

int ModelTree::modeIndexOf (const juce::String& choiceName)
{
    const auto found = std::find (modeChoices.begin(), modeChoices.end(), choiceName.toStdString());
    return found == modeChoices.end() ? -1 : (int) std::distance (modeChoices.begin(), found);
}

namespace
{
// What each kind does to the effect; the stage index counts from 0.
void writeMode (ModelTree::Effect& effect, int, float value)
{
    // Global kinds ignore the stage argument. A choice arrives as a float and is cast back to its
    // index.
    effect.setModeIndex ((int) value);
}
void writeTone (ModelTree::Effect& effect, int, float value)
{
    effect.setTone (value);
}
void writeSegmentCount (ModelTree::Effect& effect, int stage, float value)
{
    effect.setSegmentCount (stage, (int) value);
}
void writeSegmentSize (ModelTree::Effect& effect, int stage, float value)
{
    effect.setSegmentMicroseconds (stage, value);
}
void writeMix (ModelTree::Effect& effect, int stage, float value)
{
    effect.setMix (stage, value);
}

const char* const microseconds = "\xc2\xb5s";
} // namespace

// A row per kind: type, per stage, ID (or suffix), LV2 symbol (or suffix),
// range, defaults (stage 1 or global, other stages), values, choices;
// keyboard step, label name, unit, decimals, DSP writer, hint; editor place,
// panel row, whether it switches the stage.
// clang-format off
const ModelTree::Kind ModelTree::kinds[] {
    { Mode,    false, "Mode",     "Mode",   0.0f, 1.0f,   0.0f,   0.0f, Values::choice,     &modeChoices,
               1.0f,  "Mode",         "",           0, writeMode,         "How stages are ordered.",
               EditorPlace::bottomToggle, 0, false },
    { Tone,    false, "Tone",     "Tone",   0.0f, 100.0f, 75.0f,  75.0f, Values::continuous, nullptr,
               1.0f,  "Presence",     "%",          1, writeTone,         "Affects high frequency response of wet signal.",
               EditorPlace::bottomSlider, 0, false },
    { NSegs,   true,  "N Segs",   "count",  2.0f, 91.0f,  31.0f,  31.0f, Values::whole,      nullptr,
               1.0f,  "N",            "",           0, writeSegmentCount, "Number of segments for stage <stage>",
               EditorPlace::stagePanel,   0, false },
    { SegSize, true,  "Seg Size", "length", 1.0f, 48.0f,  11.0f,  11.0f, Values::continuous, nullptr,
               0.2f,  "Segment Size", microseconds, 1, writeSegmentSize,  "Segment length for stage <stage>",
               EditorPlace::stagePanel,   1, false },
    { SegMix,  true,  "Seg Mix",  "mix",    0.0f, 120.0f, 100.0f, 0.0f, Values::continuous, nullptr,
               1.0f,  "Mix",          "%",          1, writeMix,          "Relative mix for stage <stage>",
               EditorPlace::stagePanel,   2, true },
};
// clang-format on

const int ModelTree::numKinds = (int) std::size (ModelTree::kinds);

const ModelTree::Kind* ModelTree::kind (ArgType type)
{
    // Returns the first kind with this type, or null for a type not in the table, such as Invalid.
    for (const auto& k : kinds)
        if (k.type == type)
            return &k;

    return nullptr;
}

const ModelTree::Kind* ModelTree::stageSwitch()
{
    // The first kind marked as switching the stage; in the table that is the Seg Mix row.
    for (const auto& k : kinds)
        if (k.switchesStage)
            return &k;

    return nullptr;
}

bool ModelTree::isPerStage (ArgType type)
{
    const auto* k = kind (type);
    return k != nullptr && k->perStage;
}

const std::vector<ModelTree::Parameter>& ModelTree::parameters()
{
    // Function-local statics are built once, even with several threads. Globals come first, then
    // each stage's kinds in table order, and `index` is the position in the list. So Mode is 0,
    // Tone 1, "1- N Segs" 2, and so on.
    static const auto list = [] {
        std::vector<Parameter> all;

        for (const auto& k : kinds)
            if (! k.perStage)
                all.push_back ({ &k, -1, k.idName, (int) all.size() });

        for (int stage = 1; stage <= numStages; ++stage)
            for (const auto& k : kinds)
                if (k.perStage)
                    all.push_back ({ &k, stage, ArgType_toString (k.type, stage), (int) all.size() });

        return all;
    }();

    return list;
}

const ModelTree::Parameter* ModelTree::find (ArgType type, int stage)
{
    // A global kind matches whatever stage is passed. A per-stage kind needs the exact stage, so a
    // stage outside 1..numStages gives null.
    for (const auto& p : parameters())
        if (p.kind->type == type && (! p.kind->perStage || p.stage == stage))
            return &p;

    return nullptr;
}

std::optional<float> ModelTree::plainValueFromText (const juce::String& canonicalId, const juce::String& text)
{
    for (const auto& parameter : parameters())
    {
        if (parameter.id != canonicalId)
            continue;

        if (parameter.kind->values == Values::choice)
        {
            const auto& choices = *parameter.kind->choices;
            const auto found = std::find (choices.begin(), choices.end(), text.toStdString());
            // Choice names match exactly and case-sensitively: "Parallel" gives 1.0f, and an
            // unknown name gives nullopt.
            return found == choices.end() ? std::nullopt : std::optional<float> ((float) std::distance (choices.begin(), found));
        }

        // Other kinds take whatever wholeNumber accepts, with no range check here. An unknown ID
        // also gives nullopt.
        if (const auto number = juce::vorn_gui::wholeNumber (text))
            return (float) *number;

        return std::nullopt;
    }

    return std::nullopt;
}

namespace
{
juce::StringArray buildCanonicalIds()
{
    juce::StringArray ids;

    for (const auto& parameter : ModelTree::parameters())
        ids.add (parameter.id);

    return ids;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ModelTree::Parameter& p, const juce::String& id)
{
    const auto& k = *p.kind;
    // Globals (stage -1) and stage 1 take the first default, later stages the other one. For Seg
    // Mix that is 100 on stage 1 and 0 elsewhere.
    const auto defaultValue = p.stage > 1 ? k.otherStagesDefault : k.firstStageDefault;
    const juce::ParameterID parameterId (id, 0);

    switch (k.values)
    {
        case ModelTree::Values::choice:
        {
            juce::StringArray choices;
            for (const auto& choice : *k.choices)
                choices.add (choice);
            return std::make_unique<juce::AudioParameterChoice> (parameterId, p.id, choices, (int) defaultValue);
        }

        case ModelTree::Values::whole:
            return std::make_unique<juce::AudioParameterInt> (parameterId, p.id, (int) k.minimum, (int) k.maximum, (int) defaultValue);

        case ModelTree::Values::continuous:
        default:
            // Continuous parameters move in steps of 0.01 over the kind's range.
            return std::make_unique<juce::AudioParameterFloat> (parameterId, p.id,
                                                                juce::NormalisableRange<float> (k.minimum, k.maximum, 0.01f), defaultValue);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout (bool lv2SafeIds)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& parameter : ModelTree::parameters())
        layout.add (makeParameter (parameter, lv2SafeIds ? ModelTree::lv2SafeId (parameter.id) : parameter.id));

    return layout;
}
} // namespace

// The wrapper decides: only an LV2 instance uses LV2-safe IDs.
ModelTree::ModelTree (juce::AudioProcessor& owner) : ModelTree (owner, owner.wrapperType == juce::AudioProcessor::wrapperType_LV2) {}

ModelTree::ModelTree (juce::AudioProcessor& owner, bool useLv2SafeIds)
    // The tree records no undo steps itself: UserEditHistory records the
    // user's gestures into `undoManager`, and preset loads record theirs.
    : juce::AudioProcessorValueTreeState (owner, nullptr, treeIdentifier, createLayout (useLv2SafeIds)), lv2SafeIds (useLv2SafeIds)
{
}

ModelTree::~ModelTree() = default;

juce::String ModelTree::ArgType_toString (ArgType type, int stageIndex)
{
    const auto* k = kind (type);
    // Stage 1 Seg Mix gives "1- Seg Mix", the form `parameters()` uses for per-stage IDs.
    return juce::String (stageIndex) + "- " + (k != nullptr && k->perStage ? k->idName : "");
}

void ModelTree::ArgType_index_fromString (const juce::String& parameterID, ArgType& type, int& stageIndex)
{
    for (const auto& k : kinds)
    {
        // Per-stage names are matched by suffix, and the stage is read from the leading number:
        // "3- Seg Size" gives 3. Failing that, a global name must match whole, ignoring case, and
        // leaves the stage at -1. Anything else gives Invalid.
        if (k.perStage && parameterID.endsWith (k.idName))
        {
            type = k.type;
            stageIndex = parameterID.upToFirstOccurrenceOf ("-", true, false).getIntValue();
            return;
        }
    }

    stageIndex = -1;
    type = Invalid;

    for (const auto& k : kinds)
        if (! k.perStage && parameterID.equalsIgnoreCase (k.idName))
            type = k.type;
}

const juce::StringArray& ModelTree::canonicalIds()
{
    static const juce::StringArray ids = buildCanonicalIds();
    return ids;
}

juce::String ModelTree::lv2SafeId (const juce::String& canonical)
{
    for (const auto& parameter : parameters())
    {
        if (parameter.id != canonical)
            continue;

        // Letters, digits and "_" only, and in host order when sorted, as
        // hosts built on the framework list LV2 parameters by URI.
        return parameter.kind->perStage ? "stage" + juce::String (parameter.stage) + "_" + parameter.kind->lv2Name
                                        : juce::String (parameter.kind->lv2Name);
    }

    return canonical;
}

juce::String ModelTree::liveId (const juce::String& canonical) const
{
    // Unknown IDs pass through unchanged even under LV2.
    return lv2SafeIds && canonicalIds().contains (canonical) ? lv2SafeId (canonical) : canonical;
}

juce::String ModelTree::canonicalId (const juce::String& live) const
{
    // A reverse lookup by scanning all canonical IDs. A live ID with no match is returned as it
    // is.
    if (lv2SafeIds)
        for (const auto& canonical : canonicalIds())
            if (lv2SafeId (canonical) == live)
                return canonical;

    return live;
}

juce::RangedAudioParameter* ModelTree::parameter (const juce::String& canonical) const
{
    // Callers always pass canonical IDs; the lookup uses whichever ID this instance registered.
    return getParameter (liveId (canonical));
}

juce::ValueTree ModelTree::withCanonicalIds (juce::ValueTree document) const
{
    return withIdsMapped (std::move (document), true);
}

juce::ValueTree ModelTree::withLiveIds (juce::ValueTree document) const
{
    return withIdsMapped (std::move (document), false);
}

juce::ValueTree ModelTree::withIdsMapped (juce::ValueTree document, bool toCanonical) const
{
    // Without LV2 IDs, canonical and live IDs are the same, so the tree is returned untouched.
    if (! lv2SafeIds || ! document.isValid())
        return document;

    static const juce::Identifier paramType ("PARAM"), idProperty ("id");

    // Only direct PARAM children are renamed. ValueTree copies share their data, so the caller's
    // tree is changed as well.
    for (auto child : document)
    {
        if (! child.hasType (paramType))
            continue;

        const auto id = child.getProperty (idProperty).toString();
        // The null undo manager keeps renaming out of any undo history.
        child.setProperty (idProperty, toCanonical ? canonicalId (id) : liveId (id), nullptr);
    }

    return document;
}
