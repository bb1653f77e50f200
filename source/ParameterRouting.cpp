/*
 * Carries parameter changes, from any thread, to the DSP, the editor's labels and the preset
 * display, and turns the editor's typed values, wheel turns and stage toggles into host-recorded
 * gestures. Work arising off the message thread is left as bits in pendingFeedback, which
 * deliverPendingFeedback drains on the message thread; on the message thread it is done at once.
 * User edits are compared with the present normalised value first, so an unchanged value makes no
 * undo step and only rewrites the label.
 */
#include "PluginProcessor.h"

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

/** The parameter a parsed ID names: a global kind, or a per-stage kind of
    stage 1 to numStages; null for anything else. */
const ModelTree::Parameter* parameterOf (ModelTree::ArgType type, int stage)
{
    return ModelTree::find (type, stage);
}
} // namespace

// A linear scan over the routes built at construction, one per parameter; an ID without a route
// gives null, and parameterChanged then ignores the change.
const PluginProcessor::ParameterRoute* PluginProcessor::routeFor (const juce::String& liveId) const noexcept
{
    for (const auto& route : routes)
        if (route.liveId == liveId)
            return &route;

    return nullptr;
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto* route = routeFor (parameterID);

    if (route == nullptr)
        return;

    const auto& parameter = *route->parameter;
    writeToDsp (parameter, newValue);

    const bool messageThread = onMessageThread();

    // Only the change that raises the flag notifies the display; later changes find it raised and
    // skip, until a preset load or display clears it.
    if (! presetModified.exchange (true))
    {
        // Off the message thread the display is not touched directly; the bit waits for the
        // feedback timer.
        if (! messageThread)
            requestFeedback (presetDisplayBit);
        else if (display != nullptr)
            display->updatedPresetModified (true);
    }

    // Without a registered editor nothing is queued, so no label bits pile up while it is closed.
    if (labelUpdater.load() != nullptr)
    {
        if (messageThread)
            callUpdateLabel (parameter.kind->type, parameter.stage);
        else
            requestFeedback (labelBit (parameter));
    }
}

void PluginProcessor::writeToDsp (const ModelTree::Parameter& parameter, float value)
{
    parameter.kind->writeToDsp (dsp, parameter.stage - 1, value);
}

juce::String PluginProcessor::labelText (const ModelTree::Parameter& parameter)
{
    const auto& kind = *parameter.kind;
    auto* live = tree.parameter (parameter.id);

    if (live == nullptr)
        return {};

    const auto value = live->convertFrom0to1 (live->getValue());
    std::string text;

    switch (kind.values)
    {
        case ModelTree::Values::choice:
            // The plain value is rounded, then clamped to the choice indices: with two choices,
            // 1.6 rounds to 2 and is clamped to 1.
            text = kind.choices->at ((size_t) juce::jlimit (0, (int) kind.choices->size() - 1, juce::roundToInt (value)));
            break;
        case ModelTree::Values::whole: text = std::to_string (juce::roundToInt (value)); break;
        case ModelTree::Values::continuous:
        default: text = juce::vorn_dsp::stringFromFloat (value, kind.labelDecimals); break;
    }

    // Name, separator, value text and unit are joined as bytes and then read as UTF-8, so
    // non-ASCII units survive the conversion.
    return juce::String (
        juce::CharPointer_UTF8 ((std::string (kind.labelName) + juce::vorn_dsp::prefixValueSeparator + text + kind.unit).c_str()));
}

void PluginProcessor::callUpdateLabel (ModelTree::ArgType type, int stageIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* updater = labelUpdater.load())
    {
        const auto* parameter = parameterOf (type, stageIndex);
        // An unknown type and stage still reaches the editor, with empty text.
        updater->updateLabel (parameter != nullptr ? labelText (*parameter) : juce::String(), (int) type, stageIndex);
    }
}

void PluginProcessor::userUpdateValue (const juce::String& id, float value)
{
    // Controls are attached by the tree's own IDs, which differ under LV2.
    const auto parameterID = tree.canonicalId (id);
    ModelTree::ArgType type;
    int stage;
    ModelTree::ArgType_index_fromString (parameterID, type, stage);
    auto* parameter = tree.parameter (parameterID);

    const auto* kind = ModelTree::kind (type);

    // An ID that names no parameter clears the label shown for Invalid and changes nothing.
    if (kind == nullptr || parameter == nullptr)
    {
        callUpdateLabel (ModelTree::Invalid, -1);
        return;
    }

    if (kind->values == ModelTree::Values::choice)
    {
        // Any number picks one of the choices (the nearest end beyond
        // them); anything else is refused.
        if (! std::isfinite (value))
        {
            callUpdateLabel (type, stage);
            return;
        }

        const auto last = (int) kind->choices->size() - 1;
        // The inner clamp keeps huge values within int range before the cast, which truncates
        // toward zero: with two choices, 5 becomes 2.0, then 2, then 1; 0.9 becomes 0; -0.7
        // becomes 0.
        const auto choice = juce::jlimit (0, last, (int) juce::jlimit (-2.0f, (float) last + 1.0f, value));
        // The label shows the value, not the text typed, also when the
        // value stays as it was (a change pushes it by itself).
        if (! setIfChanged (*parameter, parameter->convertTo0to1 ((float) choice)))
            callUpdateLabel (type, stage);

        return;
    }

    const auto& range = parameter->getNormalisableRange();

    // Written negated so that NaN, for which both comparisons are false, is refused too.
    if (! (value >= range.start && value <= range.end))
    {
        callUpdateLabel (type, stage);
        return;
    }

    // A value that rounds to the present one ("12.4" for 12 segments)
    // changes nothing, and no change would push the label.
    if (! setIfChanged (*parameter, parameter->convertTo0to1 (value)))
        callUpdateLabel (type, stage);
}

// An exact comparison of normalised values; the range's snapping has already made equal settings
// equal.
bool PluginProcessor::setIfChanged (juce::RangedAudioParameter& parameter, float normalised)
{
    // An unchanged value is no edit: no undo step, no modified marker.
    if (parameter.getValue() == normalised)
        return false;

    setAsGesture (parameter, normalised);
    return true;
}

void PluginProcessor::userWheelTurns (const juce::String& id, bool begins)
{
    auto* parameter = tree.parameter (tree.canonicalId (id));

    // A begin for an unknown ID ends any wheel step instead.
    if (begins && parameter != nullptr)
        userEdits.wheelStepBegins (parameter->getParameterIndex());
    else
        userEdits.wheelStepEnds();
}

bool PluginProcessor::togglePalimpsesterStageMix (int stageIndex)
{
    const auto* switching = ModelTree::stageSwitch();
    auto* parameter = switching != nullptr ? tree.parameter (ModelTree::ArgType_toString (switching->type, stageIndex)) : nullptr;

    if (parameter == nullptr || stageIndex < 1 || stageIndex > ModelTree::numStages)
        return false;

    // The saved mix is the normalised value, 0.75 from construction until a stage is first
    // switched off.
    auto& saved = savedStageMix[stageIndex - 1];
    const auto present = parameter->getValue();
    float next;

    // A sounding stage keeps its mix and goes to 0; a silent one returns to the saved mix, and
    // stays silent if that is 0 too.
    if (present > 0)
    {
        saved = present;
        next = 0.0f;
    }
    else
    {
        next = saved.load();
    }

    if (parameter->getValue() != next)
        setAsGesture (*parameter, next);

    return present > 0;
}

void PluginProcessor::setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // The begin and end bracket the change so that the host records one gesture; the explicit send
    // notifies the tree's listeners, parameterChanged among them.
    parameter.beginChangeGesture();
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
    parameter.endChangeGesture();
}

void PluginProcessor::deliverPendingFeedback()
{
    // Taking every bit at once means bits set during delivery wait for the next tick and are never
    // lost.
    const auto bits = pendingFeedback.exchange (0);

    if (bits == 0)
        return;

    // A selection already shows the modified marker, so it stands in for the display bit.
    if ((bits & presetSelectionBit) != 0 && display != nullptr)
        display->showLoadedPreset(); // the marker included
    else if ((bits & presetDisplayBit) != 0 && display != nullptr)
        display->updatedPresetModified (presetModified.load());

    // Label messages left while no editor was open are dropped.
    if (labelUpdater.load() == nullptr)
        return;

    // Each parameter's bit is 1 shifted by its host-order index, matching labelBit at the moment
    // the request was made.
    for (const auto& parameter : ModelTree::parameters())
        if ((bits & labelBit (parameter)) != 0)
            callUpdateLabel (parameter.kind->type, parameter.stage);
}
