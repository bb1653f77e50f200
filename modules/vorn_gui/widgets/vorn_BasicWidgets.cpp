/*
 * Widgets drawn in the plug-in's palette, plus a keyboard-focus keeper. grabKeyboardFocusSoon
 * gives a component the keyboard and creates a self-owned FocusKeeper. The keeper pulls the
 * keyboard back whenever another component of the same window takes it, until a click, its timer,
 * or the target vanishing or hiding ends it. reclaimKeyboardFocus lets a window's focus
 * notifications ask every live keeper at once. The labels, buttons and slider take their look from
 * the LookAndFeel's colours, and IndicatorLight keeps a pending state that its one-shot timer
 * makes current.
 */
namespace juce::vorn_gui
{

namespace
{
/** Keeps the keyboard for one component for a while, or until the user
    clicks anywhere; deletes itself, or goes when the framework shuts down
    first. */
class FocusKeeper final : private FocusChangeListener, private MouseListener, private Timer, private DeletedAtShutdown
{
public:
    // Registers for every focus change and every mouse press on the desktop, and joins the list
    // that reclaimKeyboardFocus walks.
    FocusKeeper (Component& component, int milliseconds) : target (&component)
    {
        Desktop::getInstance().addFocusChangeListener (this);
        Desktop::getInstance().addGlobalMouseListener (this);
        startTimer (milliseconds);
        active().add (this);
    }

    /** The keepers at work; message thread only. */
    static Array<FocusKeeper*>& active()
    {
        static Array<FocusKeeper*> keepers;
        return keepers;
    }

    /** Gives the keyboard back to the target if it lies inside `window`. */
    void reclaimInside (Component& window)
    {
        // hasKeyboardFocus (false) asks about the target itself only, so a target whose child
        // holds the keyboard still grabs it back. Finished keepers, and targets outside window,
        // are left alone.
        if (! finished && target != nullptr && target->isShowing() && window.isParentOf (target) && ! target->hasKeyboardFocus (false))
            target->grabKeyboardFocus();
    }

    ~FocusKeeper() override
    {
        // Also covers deletion at shutdown, where finish never ran; removing a keeper that is no
        // longer listed changes nothing.
        active().removeFirstMatchingValue (this);
        stopListening();
    }

private:
    void stopListening()
    {
        Desktop::getInstance().removeFocusChangeListener (this);
        Desktop::getInstance().removeGlobalMouseListener (this);
    }

    // A click is the user choosing what gets the keyboard.
    void mouseDown (const MouseEvent&) override { finish(); }

    void globalFocusChanged (Component* focused) override
    {
        // Gone, hidden (its field was closed), or left for another window:
        // the user has moved on.
        if (target == nullptr || ! target->isShowing())
        {
            finish();
            return;
        }

        // Only focus moving within the target's own window is undone, and a component in another
        // window keeps it. Re-grabbing runs this callback again with the target focused, which
        // then does nothing.
        if (focused != nullptr && focused != target.getComponent() && focused->getTopLevelComponent() == target->getTopLevelComponent())
            target->grabKeyboardFocus();
    }

    void timerCallback() override { finish(); }

    // Can be reached from the timer, from a click and from a focus change; the flag lets only the
    // first one act.
    void finish()
    {
        if (finished)
            return;

        finished = true;
        active().removeFirstMatchingValue (this);
        stopTimer();
        stopListening();
        // Deletion waits for the message loop, so the keeper is not freed while still inside the
        // listener or timer callback that called finish.
        MessageManager::callAsync ([this] { delete this; });
    }

    bool finished = false;

    // Turns null when the component is deleted, which globalFocusChanged treats as the user having
    // moved on.
    Component::SafePointer<Component> target;
};
} // namespace

void grabKeyboardFocusSoon (Component& component)
{
    component.grabKeyboardFocus();
    // The keeper owns itself; each call makes a new one, so several can run at once.
    new FocusKeeper (component, focusKeepMilliseconds);
}

void reclaimKeyboardFocus (Component& window)
{
    for (auto* keeper : FocusKeeper::active())
        keeper->reclaimInside (window);
}

BasicLabel::BasicLabel (LookAndFeel& lf) : lookAndFeel (lf)
{
    setFont (lf.mainFont);
    setColour (Label::textColourId, lf.counterBackgroundColour);
    setJustificationType (Justification::centredLeft);
    setBorderSize (BorderSize<int> (6));
}

BasicLabel::BasicLabel (LookAndFeel& lf, const String& text) : BasicLabel (lf)
{
    setText (text, dontSendNotification);
}

TextEditor* BasicLabel::createEditorComponent()
{
    auto* field = Label::createEditorComponent();

    // The field is as tall as the label: no indent or border takes from
    // it, and the text keeps the label's font and size, so that it does
    // not change when typing starts.
    field->setIndents (2, 0);
    field->setBorder ({});
    field->setJustification (getJustificationType());
    field->setFont (getFont());
    field->applyFontToAllText (getFont());

    field->setColour (TextEditor::textColourId, lookAndFeel.counterBackgroundColour);
    field->setColour (TextEditor::backgroundColourId, lookAndFeel.backgroundColour);
    field->setColour (TextEditor::highlightColourId, lookAndFeel.primaryColour);
    field->setColour (TextEditor::highlightedTextColourId, lookAndFeel.counterBackgroundColour);
    field->setColour (TextEditor::outlineColourId, lookAndFeel.secondaryColour);
    field->setColour (TextEditor::focusedOutlineColourId, lookAndFeel.secondaryColour);
    field->setColour (CaretComponent::caretColourId, lookAndFeel.counterBackgroundColour);
    return field;
}

void BasicLabel::editorShown (TextEditor* field)
{
    Label::editorShown (field);

    // Keeping the keyboard, not just grabbing it, stops the window's late focus event from moving
    // the keyboard off the field.
    if (field != nullptr)
        grabKeyboardFocusSoon (*field);
}

//==============================================================================
BasicTextEditor::BasicTextEditor (LookAndFeel& lf)
{
    setFont (lf.mainFont);
    setColour (TextEditor::textColourId, lf.counterBackgroundColour);
    setColour (TextEditor::outlineColourId, lf.secondaryColour);
    setJustification (Justification::centredLeft);
}

//==============================================================================
BoxToggleButton::BoxToggleButton (LookAndFeel& lf) : lookAndFeel (lf) {}

void BoxToggleButton::paintButton (Graphics& g, bool isHighlighted, bool)
{
    // When on, the whole box is filled in the primary colour with no outline. When off, it is
    // filled with the background and gets a 2-pixel frame, primary under the pointer and secondary
    // otherwise.
    const auto on = getToggleState();
    g.fillAll (on ? lookAndFeel.primaryColour : lookAndFeel.backgroundColour);

    if (! on)
    {
        g.setColour (isHighlighted ? lookAndFeel.primaryColour : lookAndFeel.secondaryColour);
        g.drawRect (getLocalBounds().toFloat(), 2.0f);
    }
}

//==============================================================================
void WheelSlider::mouseWheelMove (const MouseEvent& event, const MouseWheelDetails& wheel)
{
    // A null onWheel is skipped. Any value change the base call makes falls between the two calls,
    // so a listener can tell wheel moves from drags or typed values.
    if (onWheel != nullptr)
        onWheel (true);

    Slider::mouseWheelMove (event, wheel);

    if (onWheel != nullptr)
        onWheel (false);
}

//==============================================================================
MouseoverTextButton::MouseoverTextButton (LookAndFeel& lf, const String& textToShow, bool clickingTogglesState, Button::Listener* listener)
    : Button ("MouseoverTextButton"), lookAndFeel (lf), text (textToShow)
{
    setClickingTogglesState (clickingTogglesState);

    if (listener != nullptr)
        addListener (listener);
}

void MouseoverTextButton::paintButton (Graphics& g, bool isHighlighted, bool isDown)
{
    // Being toggled on counts as active, so a toggled button stays inverted: primary fill, with
    // text and frame in the background colour still set on g.
    const auto active = isHighlighted || isDown || getToggleState();
    const auto ink = active ? lookAndFeel.backgroundColour : lookAndFeel.secondaryColour;

    g.fillAll (active ? lookAndFeel.primaryColour : lookAndFeel.backgroundColour);
    g.setFont (lookAndFeel.mainFont);
    g.setColour (ink);
    g.drawFittedText (text, getLocalBounds(), Justification::centred, 1);
    g.drawRect (getLocalBounds().toFloat(), 2.0f);
}

//==============================================================================
IconButton::IconButton (const char* svgData, int svgSize, Colour colour, String name, Button::Listener* listener,
                        DrawableButton::ButtonStyle buttonStyle)
    : DrawableButton (name, buttonStyle)
{
    // A negative size is clamped to zero. Data that does not parse gives no artwork, and then no
    // images are set on the button.
    const auto artwork = Drawable::createFromImageData (svgData, (size_t) jmax (0, svgSize));

    if (artwork != nullptr)
    {
        auto imageIn = [&] (Colour replacement) {
            auto image = artwork->createCopy();
            image->replaceColour (placeholderColour, replacement);
            return image;
        };

        // Disabled is a dark grey, at least 3:1 from the colour: a faded
        // colour would differ from it by a shade only.
        const auto normal = imageIn (colour);
        const auto over = imageIn (colour.darker (0.4f));
        const auto down = imageIn (colour.darker (1.3f));
        const auto disabled = imageIn (colour.withSaturation (0.0f).darker (1.5f));
        setImages (normal.get(), over.get(), down.get(), disabled.get());
    }

    if (listener != nullptr)
        addListener (listener);
}

void IconButton::paintButton (Graphics& g, bool isHighlighted, bool isDown)
{
    DrawableButton::paintButton (g, isHighlighted, isDown);
    drawHoverFrame (g, *this, isHighlighted, hoverFrameColour);
}

// A default Colour is transparent, so IconButton draws no frame until hoverFrameColour is set. The
// 1-pixel frame is drawn over the button's own painting.
void drawHoverFrame (Graphics& g, const Button& button, bool isHighlighted, Colour colour)
{
    // The pointer over a button frames it: a change of shape, not of shade.
    if (isHighlighted && button.isEnabled() && ! colour.isTransparent())
    {
        g.setColour (colour);
        g.drawRect (button.getLocalBounds().toFloat(), 1.0f);
    }
}

//==============================================================================
TriangleButton::TriangleButton (Orientation orientation, LookAndFeel& lf, String name, Button::Listener* listener)
    : ShapeButton (name, lf.secondaryColour, lf.secondaryColour.darker (0.4f), lf.secondaryColour.darker (1.3f)),
      hoverFrameColour (lf.counterBackgroundColour)
{
    // Keeps the shape's proportions, does not resize the button to the shape and draws no drop
    // shadow.
    setShape (shapeFor (orientation), false, true, false);

    if (listener != nullptr)
        addListener (listener);
}

void TriangleButton::paintButton (Graphics& g, bool isHighlighted, bool isDown)
{
    ShapeButton::paintButton (g, isHighlighted, isDown);
    drawHoverFrame (g, *this, isHighlighted, hoverFrameColour);
}

Path TriangleButton::shapeFor (Orientation orientation)
{
    // k = sqrt(3)/2 ≈ 0.866 is the height of an equilateral triangle with side 1. For up, the apex
    // (0.5, 0) lies 1 from each base corner (0, 0.866) and (1, 0.866), since 0.25 + 0.75 = 1.
    constexpr auto k = _sqrt_3_ovr_2;
    Path shape;

    switch (orientation)
    {
        case up: shape.addTriangle (0.5f, 0.0f, 1.0f, k, 0.0f, k); break;
        case down: shape.addTriangle (0.5f, 1.0f, 0.0f, 1.0f - k, 1.0f, 1.0f - k); break;
        case left: shape.addTriangle (0.0f, 0.5f, k, 0.0f, k, 1.0f); break;
        case right: shape.addTriangle (1.0f, 0.5f, 1.0f - k, 1.0f, 1.0f - k, 0.0f); break;
        // Any other value leaves the path empty.
        default: break;
    }

    return shape;
}

//==============================================================================
IndicatorLight::IndicatorLight (const String& name, Colour off, Array<Colour> colourList)
    : Button (name), offColour (off), colours (std::move (colourList))
{
}

IndicatorLight::~IndicatorLight()
{
    // Stops the timer in the light's own destructor, before its colours and states are destroyed.
    stopTimer();
}

void IndicatorLight::paintButton (Graphics& g, bool, bool)
{
    const auto state = currentState.load();
    const auto bounds = getLocalBounds().toFloat();

    if (state < 0)
    {
        g.setColour (offColour);
        g.drawEllipse (bounds, 2.0f);
        return;
    }

    // A state with no colour at its index draws in transparent black, so nothing shows.
    g.setColour (isPositiveAndBelow (state, colours.size()) ? colours[state] : Colours::transparentBlack);

    // A ring state is a ring around a dot: told from a disc by its shape.
    if (ringStates.count (state) != 0)
    {
        // The 3-pixel stroke is centred on the ellipse, so shrinking the bounds by half of it,
        // 1.5, keeps the ring inside them. The dot is a third of the size: 6 pixels in an 18-pixel
        // light.
        g.drawEllipse (bounds.reduced (1.5f), 3.0f);
        g.fillEllipse (bounds.withSizeKeepingCentre (bounds.getWidth() / 3, bounds.getHeight() / 3));
        return;
    }

    g.fillEllipse (bounds);
}

void IndicatorLight::timerCallback()
{
    // Stopping the timer here means each applyPendingStateAfter applies the pending state once; a
    // later change to pendingState waits for the next call.
    currentState = pendingState.load();
    repaint();
    stopTimer();
}

} // namespace juce::vorn_gui
