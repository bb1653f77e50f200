#pragma once

#include "ModelTree.h"

/** Records the user's own parameter edits into the tree's undo manager, one
    undo step per gesture: a slider drag from mouse-down to release, a click
    on a toggle or a light, a typed value, an arrow-key step.

    Host automation changes values without gestures and is never recorded,
    nor are gestures off the message thread or the parameter writes of an
    undo, a redo or a preset load. The tree itself records nothing: it would
    record automation too, and late, when its timer writes the values. */
class UserEditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    explicit UserEditHistory (ModelTree& tree);
    ~UserEditHistory() override;

    /** Message thread: writes the values the tree has not stored yet, so
        that the state a step restores and the tree agree, then undoes or
        redoes one step. */
    bool undo();
    bool redo();

    /** The mouse wheel turns the parameter with this index until
        `wheelStepEnds`: its notches, one gesture each, make one undo step
        while they follow each other within `wheelPauseMilliseconds`. */
    void wheelStepBegins (int parameterIndex) { wheelParameter = parameterIndex; }
    void wheelStepEnds() { wheelParameter = -1; }

    static constexpr juce::uint32 wheelPauseMilliseconds = 500;

private:
    class ParameterEdit;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    ModelTree& tree;
    juce::Array<juce::AudioProcessorParameter*> parameters;

    /** The value each parameter had when its gesture began; NaN outside a
        gesture. Message thread only. */
    std::vector<float> valueAtGestureStart;

    /** The parameter that the wheel turns now, and the one whose wheel step
        was recorded last, with when; -1 for none. Message thread only. */
    int wheelParameter = -1, lastWheelParameter = -1;
    juce::uint32 lastWheelStepTime = 0;

    JUCE_DECLARE_NON_COPYABLE (UserEditHistory)
};
