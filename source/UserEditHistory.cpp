#include "UserEditHistory.h"

#include <cmath>
#include <limits>

/** One gesture's change of one parameter. Performing it the first time
    changes nothing (the gesture already did); undo and redo set the value
    as a gesture of their own, so that the host records them as edits. */
class UserEditHistory::ParameterEdit : public juce::UndoableAction
{
public:
    ParameterEdit (juce::AudioProcessorParameter& p, float before, float after) : parameter (p), valueBefore (before), valueAfter (after) {}

    /** The first time, the gesture has already set the value (automation
        may have moved it since: that is not the user's to record). */
    bool perform() override { return std::exchange (performed, true) ? apply (valueAfter) : true; }
    bool undo() override { return apply (valueBefore); }
    int getSizeInUnits() override { return 1; }

private:
    bool apply (float value)
    {
        if (parameter.getValue() != value)
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (value);
            parameter.endChangeGesture();
        }

        return true;
    }

    juce::AudioProcessorParameter& parameter;
    const float valueBefore, valueAfter;
    bool performed = false;
};

UserEditHistory::UserEditHistory (ModelTree& t)
    : tree (t), parameters (t.processor.getParameters()),
      valueAtGestureStart ((size_t) parameters.size(), std::numeric_limits<float>::quiet_NaN())
{
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

UserEditHistory::~UserEditHistory()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void UserEditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread() || tree.undoManager.isPerformingUndoRedo()
        || ! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    auto* parameter = parameters.getUnchecked (parameterIndex);
    auto& start = valueAtGestureStart[(size_t) parameterIndex];

    if (gestureIsStarting)
    {
        start = parameter->getValue();
        return;
    }

    if (std::isnan (start))
        return;

    const auto before = std::exchange (start, std::numeric_limits<float>::quiet_NaN());
    const auto after = parameter->getValue();

    if (before == after)
        return;

    // A wheel notch joins the step of the notch before while nothing else
    // has begun a step since (an undo, a load, another edit).
    const auto now = juce::Time::getMillisecondCounter();
    const auto byWheel = wheelParameter == parameterIndex;
    const auto continuesWheel = byWheel && lastWheelParameter == parameterIndex && now - lastWheelStepTime < wheelPauseMilliseconds
                                && tree.undoManager.getNumActionsInCurrentTransaction() > 0;

    if (! continuesWheel)
        tree.undoManager.beginNewTransaction();

    tree.undoManager.perform (new ParameterEdit (*parameter, before, after));

    // A wheel step stays open for the next notch; any other is closed.
    lastWheelParameter = byWheel ? parameterIndex : -1;
    lastWheelStepTime = now;

    if (! byWheel)
        tree.undoManager.beginNewTransaction();
}

bool UserEditHistory::undo()
{
    lastWheelParameter = -1;
    tree.copyState();
    return tree.undoManager.undo();
}

bool UserEditHistory::redo()
{
    lastWheelParameter = -1;
    tree.copyState();
    return tree.undoManager.redo();
}
