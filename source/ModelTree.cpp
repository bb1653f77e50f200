#include "ModelTree.h"

const juce::Identifier treeIdentifier ("Pl11");

const std::vector<std::string> ModelTree::modeChoices { "Series", "Parallel" };

int ModelTree::modeIndexOf (const juce::String& choiceName)
{
    const auto found = std::find (modeChoices.begin(), modeChoices.end(), choiceName.toStdString());
    return found == modeChoices.end() ? -1 : (int) std::distance (modeChoices.begin(), found);
}

const ModelTree::StageKind ModelTree::stageKinds[kindsPerStage] {
    // type     ID suffix    LV2     range          defaults: stage 1, others  whole  step
    { NSegs, "N Segs", "count", 2.0f, 91.0f, 31.0f, 31.0f, true, 1.0f },
    { SegSize, "Seg Size", "length", 1.0f, 48.0f, 11.0f, 11.0f, false, 0.2f },
    { SegMix, "Seg Mix", "mix", 0.0f, 120.0f, 100.0f, 0.0f, false, 1.0f },
};

namespace
{
const juce::String kindName (ModelTree::ArgType type)
{
    return ModelTree::isPerStage (type) ? juce::String (ModelTree::stageKind (type).idSuffix) : juce::String();
}

juce::StringArray buildCanonicalIds()
{
    juce::StringArray ids { "Mode", "Tone" };

    for (int stage = 1; stage <= ModelTree::numStages; ++stage)
        for (const auto& kind : ModelTree::stageKinds)
            ids.add (ModelTree::ArgType_toString (kind.type, stage));

    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout (bool lv2SafeIds)
{
    auto idFor = [lv2SafeIds] (const juce::String& canonical) {
        return juce::ParameterID (lv2SafeIds ? ModelTree::lv2SafeId (canonical) : canonical, 0);
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    juce::StringArray choices;
    for (const auto& choice : ModelTree::modeChoices)
        choices.add (choice);

    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor ("Mode"), "Mode", choices, choices.indexOf ("Series")));
    layout.add (
        std::make_unique<juce::AudioParameterFloat> (idFor ("Tone"), "Tone", juce::NormalisableRange<float> (0.0f, 100.0f, 0.01f), 75.0f));

    for (int stage = 1; stage <= ModelTree::numStages; ++stage)
    {
        for (const auto& kind : ModelTree::stageKinds)
        {
            const auto id = ModelTree::ArgType_toString (kind.type, stage);
            const auto defaultValue = stage == 1 ? kind.firstStageDefault : kind.otherStagesDefault;

            if (kind.whole)
                layout.add (
                    std::make_unique<juce::AudioParameterInt> (idFor (id), id, (int) kind.minimum, (int) kind.maximum, (int) defaultValue));
            else
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    idFor (id), id, juce::NormalisableRange<float> (kind.minimum, kind.maximum, 0.01f), defaultValue));
        }
    }

    return layout;
}
} // namespace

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
    return juce::String (stageIndex) + "- " + kindName (type);
}

void ModelTree::ArgType_index_fromString (const juce::String& parameterID, ArgType& type, int& stageIndex)
{
    for (const auto& kind : stageKinds)
    {
        if (parameterID.endsWith (kind.idSuffix))
        {
            type = kind.type;
            stageIndex = parameterID.upToFirstOccurrenceOf ("-", true, false).getIntValue();
            return;
        }
    }

    stageIndex = -1;

    if (parameterID.equalsIgnoreCase ("Mode"))
        type = Mode;
    else if (parameterID.equalsIgnoreCase ("Tone"))
        type = Tone;
    else
        type = Invalid;
}

const juce::StringArray& ModelTree::canonicalIds()
{
    static const juce::StringArray ids = buildCanonicalIds();
    return ids;
}

juce::String ModelTree::lv2SafeId (const juce::String& canonical)
{
    ArgType type;
    int stage;
    ArgType_index_fromString (canonical, type, stage);

    if (type == Tone || type == Mode || type == Invalid)
        return canonical;

    // Letters, digits and "_" only, and in host order when sorted, as hosts
    // built on the framework list LV2 parameters by URI.
    return "stage" + juce::String (stage) + "_" + stageKind (type).lv2Name;
}

juce::String ModelTree::liveId (const juce::String& canonical) const
{
    return lv2SafeIds && canonicalIds().contains (canonical) ? lv2SafeId (canonical) : canonical;
}

juce::String ModelTree::canonicalId (const juce::String& live) const
{
    if (lv2SafeIds)
        for (const auto& canonical : canonicalIds())
            if (lv2SafeId (canonical) == live)
                return canonical;

    return live;
}

juce::RangedAudioParameter* ModelTree::parameter (const juce::String& canonical) const
{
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
    if (! lv2SafeIds || ! document.isValid())
        return document;

    static const juce::Identifier paramType ("PARAM"), idProperty ("id");

    for (auto child : document)
    {
        if (! child.hasType (paramType))
            continue;

        const auto id = child.getProperty (idProperty).toString();
        child.setProperty (idProperty, toCanonical ? canonicalId (id) : liveId (id), nullptr);
    }

    return document;
}
