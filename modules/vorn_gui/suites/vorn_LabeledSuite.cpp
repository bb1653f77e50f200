/*
 * Implements the concrete suites: a toggle, a slider and an indicator light, each paired with a
 * label. The first setAttachment overload binds the control to a parameter through an attachment.
 * The second also records the updater and step through keepUpdater. From then on, keyboard steps,
 * typed label text and wheel gestures go to the updater rather than to the control. The control
 * moves only when the attachment reports the parameter's new value.
 */
namespace juce::vorn_gui
{

const String LabeledSuite::prefixValueSeparator (": ");

// Each coordinate is rounded on its own, and a negative size is clamped: a width of -3.6 becomes
// 0.
Rectangle<int> LabeledSuite::rounded (Rectangle<float> area)
{
    // A negative size (a cell narrower than its control) counts as 0.
    return { roundToInt (area.getX()), roundToInt (area.getY()), jmax (0, roundToInt (area.getWidth())),
             jmax (0, roundToInt (area.getHeight())) };
}

//==============================================================================
ToggleButtonSuite::ToggleButtonSuite (LookAndFeel& lookAndFeel) : ControlWithLabel (lookAndFeel, true, lookAndFeel) {}

void ToggleButtonSuite::setAttachment (AudioProcessorValueTreeState& tree, String& id)
{
    // The old attachment is released before the new one binds the same button, so two attachments
    // never drive it at once.
    attachment.reset();
    attachment = std::make_unique<AudioProcessorValueTreeState::ButtonAttachment> (tree, id, button);
}

void ToggleButtonSuite::setAttachment (AudioProcessorValueTreeState& tree, String& id, UserValueUpdater& valueUpdater, float step)
{
    // The attachment comes first, then the updater and the step are kept.
    setAttachment (tree, id);
    keepUpdater (id, valueUpdater, step);
}

void ToggleButtonSuite::incValue (int steps)
{
    // Any step flips the toggle; its size plays no part.
    if (! canStep (steps))
        return;

    // Sends the opposite of the current state: 0 when on, 1 when off.
    updater->userUpdateValue (paramID, button.getToggleState() ? 0.0f : 1.0f);
}

void ToggleButtonSuite::addKeyListener (KeyListener* listener)
{
    button.addKeyListener (listener);
    label.addKeyListener (listener);
}

//==============================================================================
SliderSuite::SliderSuite (LookAndFeel& lookAndFeel, Slider::SliderStyle style)
    : ControlWithLabel (lookAndFeel, true, style, Slider::NoTextBox)
{
    // Set here and cleared in the destructor, so the slider never keeps a pointer to a
    // look-and-feel that outlives it.
    slider.setLookAndFeel (&lookAndFeel);
}

SliderSuite::~SliderSuite()
{
    // Listening stops and the attachment goes before the look-and-feel is cleared, so nothing
    // reaches a half-destroyed slider.
    label.removeListener (this);
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

void SliderSuite::setAttachment (AudioProcessorValueTreeState& tree, String& id)
{
    attachment.reset();
    attachment = std::make_unique<AudioProcessorValueTreeState::SliderAttachment> (tree, id, slider);
}

void SliderSuite::setAttachment (AudioProcessorValueTreeState& tree, String& id, UserValueUpdater& valueUpdater, float step)
{
    setAttachment (tree, id);
    keepUpdater (id, valueUpdater, step);

    // One click starts typing a value; leaving the field discards it.
    label.setEditable (true, false, true);
    label.addListener (this);

    // Wheel gestures are passed to the updater only once one has been kept; before that they are
    // dropped.
    control.onWheel = [this] (bool begins) {
        if (updater != nullptr)
            updater->userWheelTurns (paramID, begins);
    };
}

void SliderSuite::incValue (int steps)
{
    if (! canStep (steps))
        return;

    // The slider follows when the updater has set the parameter.
    auto value = slider.getValue() + steps * (double) increment;
    value = steps > 0 ? jmin (value, slider.getMaximum()) : jmax (value, slider.getMinimum());
    updater->userUpdateValue (paramID, (float) value);
}

void SliderSuite::addKeyListener (KeyListener* listener)
{
    slider.addKeyListener (listener);
    label.addKeyListener (listener);
}

void SliderSuite::labelTextChanged (Label* changed)
{
    // Ignores labels other than this suite's own.
    if (updater == nullptr || changed != &label)
        return;

    updater->userUpdateValue (paramID, valueOfTypedText (label.getText()));
}

float SliderSuite::valueOfTypedText (const String& text)
{
    auto number = text;
    // Only the text after the first ": " is read: "Gain: 3,5 dB" leaves " 3,5 dB", which becomes "
    // 3.5 dB" and then 3.5.
    const auto separator = text.indexOfIgnoreCase (prefixValueSeparator);

    if (separator >= 0)
        number = text.substring (separator + prefixValueSeparator.length());

    // Many users type a decimal comma: "50,5" is 50.5.
    number = number.replaceCharacter (',', '.');

    const auto value = leadingNumber (number);
    return value.has_value() ? (float) *value : std::numeric_limits<float>::quiet_NaN();
}

//==============================================================================
IndicatorLightSuite::IndicatorLightSuite (LookAndFeel& lookAndFeel)
    : ControlWithLabel (lookAndFeel, false, "IndicatorLight", lookAndFeel.counterBackgroundColour,
                        Array<Colour> { lookAndFeel.primaryColour, lookAndFeel.secondaryColour })
{
}

} // namespace juce::vorn_gui
