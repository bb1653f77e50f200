#pragma once

namespace juce::vorn_gui
{

/** Gives `component` the keyboard now, and takes it back for it when
    another component of its window takes it within `focusKeepMilliseconds`
    while it shows: a window that has just been opened, or has just got the
    keyboard back from a dialog, hands the keyboard to the component that
    had it before (or to itself) once the display's focus event arrives,
    which can come most of a second later. */
void grabKeyboardFocusSoon (Component& component);

/** For a window's own focus notifications (`focusGained`,
    `focusOfChildComponentChanged`): gives the keyboard back at once to a
    component inside `window` that `grabKeyboardFocusSoon` keeps it for,
    before a key typed meanwhile reaches another. */
void reclaimKeyboardFocus (Component& window);

constexpr int focusKeepMilliseconds = 2000;

/** A label in the main font and the near-white text colour, centred left
    with a border of 6 pixels. */
class BasicLabel : public Label
{
public:
    explicit BasicLabel (LookAndFeel& lf);
    BasicLabel (LookAndFeel& lf, const String& text);

protected:
    /** The field for typing into the label: the palette's colours, and the
        label's font at a height that the field shows whole. */
    TextEditor* createEditorComponent() override;

    /** The field takes the keyboard, also when the window has just got it
        back from a dialog. */
    void editorShown (TextEditor* field) override;

private:
    LookAndFeel& lookAndFeel;
};

/** A slider that says when the mouse wheel turns it: `onWheel (true)`
    before a notch is applied, `onWheel (false)` after. */
class WheelSlider : public Slider
{
public:
    using Slider::Slider;

    void mouseWheelMove (const MouseEvent& event, const MouseWheelDetails& wheel) override;

    std::function<void (bool begins)> onWheel;
};

/** A text field in the main font, drawn by the toolkit's look and feel. */
class BasicTextEditor : public TextEditor
{
public:
    explicit BasicTextEditor (LookAndFeel& lf);
};

/** A square toggle without tick or text: violet when on, grey with an
    outline when off (violet outline under the mouse). */
class BoxToggleButton : public ToggleButton
{
public:
    explicit BoxToggleButton (LookAndFeel& lf);
    void paintButton (Graphics& g, bool isHighlighted, bool isDown) override;

private:
    LookAndFeel& lookAndFeel;
};

/** A text button that lights up violet under the mouse, while pressed and
    while toggled on. */
class MouseoverTextButton : public Button
{
public:
    MouseoverTextButton (LookAndFeel& lf, const String& text, bool clickingTogglesState, Button::Listener* listener);
    void paintButton (Graphics& g, bool isHighlighted, bool isDown) override;

private:
    LookAndFeel& lookAndFeel;
    String text;
};

/** A button showing an SVG icon drawn in black, recoloured: the colour,
    darker under the mouse, darker still while pressed, faded when
    disabled. */
class IconButton : public DrawableButton
{
public:
    IconButton (const char* svgData, int svgSize, Colour colour, String name, Button::Listener* listener,
                DrawableButton::ButtonStyle buttonStyle = DrawableButton::ImageFitted);

    void paintButton (Graphics& g, bool isHighlighted, bool isDown) override;

    /** The colour the icon artwork is drawn in, replaced by the button's. */
    const Colour placeholderColour = Colours::black;

    /** The frame drawn while the pointer is over the button; none while
        transparent. */
    Colour hoverFrameColour;
};

/** Frames an enabled button under the pointer in `colour`. */
void drawHoverFrame (Graphics& g, const Button& button, bool isHighlighted, Colour colour);

/** An equilateral triangle button in the secondary colour. */
class TriangleButton : public ShapeButton
{
public:
    enum Orientation
    {
        up = 0,
        down = 1,
        left = 2,
        right = 3
    };

    TriangleButton (Orientation orientation, LookAndFeel& lf, String name, Button::Listener* listener);

    /** The triangle, framed while the pointer is over it. */
    void paintButton (Graphics& g, bool isHighlighted, bool isDown) override;

    Colour hoverFrameColour;

    /** The triangle in a unit square. */
    static Path shapeFor (Orientation orientation);
};

/** A round light: a ring in the off colour while its state is below 0,
    otherwise a disc in the colour its state indexes. The state can be set
    at once, or left pending for a one-shot timer to apply. */
class IndicatorLight : public Button, private Timer
{
public:
    IndicatorLight (const String& name, Colour offColour, Array<Colour> colours);
    ~IndicatorLight() override;

    void paintButton (Graphics& g, bool isHighlighted, bool isDown) override;

    /** Makes the pending state current when the timer fires, once. */
    void applyPendingStateAfter (int milliseconds) { startTimer (milliseconds); }

    Colour offColour;
    Array<Colour> colours;

    /** States drawn as a ring around a dot rather than a disc. */
    std::set<int> ringStates;
    std::atomic<int> currentState { -1 };
    std::atomic<int> pendingState { -1 };

private:
    void timerCallback() override;
};

} // namespace juce::vorn_gui
