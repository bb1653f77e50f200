/*
 * Builds one fixed-size page that shows the toolkit's widgets in sample states, all drawn with the
 * page's own lookAndFeel. The constructor creates every widget, puts some in their toggled or
 * disabled state and adds each one as a child. The final setSize call then lays them out through
 * resized: a left column of captioned rows, a menu preview on the right, and the stage grid,
 * notice, tip display and link row along the bottom. Widgets given the look-and-feel through
 * setLookAndFeel are detached again in the destructor.
 */
#include "GalleryPage.h"
#include <EmbeddedResources.h>
#include <ProductIdentity.h>
#include <editor/WebPages.h>

namespace
{
// BinaryData resource names. Each becomes an IconButton in this order, and the last one is shown
// disabled.
const char* const iconNames[] = { "undo_svg", "redo_svg", "reload_svg", "new_svg", "randomPreset_svg" };
} // namespace

GalleryPage::GalleryPage()
    : titleLabels (lookAndFeel, product_identity::maker(), web_pages::makerHome(), product_identity::versionedName(), web_pages::product()),
      toggleOff (lookAndFeel), toggleOn (lookAndFeel), textButton (lookAndFeel, "Button", false, nullptr),
      textButtonOn (lookAndFeel, "Toggled", true, nullptr), textEditor (lookAndFeel), menu (lookAndFeel),
      grid (lookAndFeel, { 4, 3, 3, 3 }, 4, 1, lookAndFeel.secondaryColour), notice (lookAndFeel),
      linkRow (lookAndFeel, { "User Guide", "Get Support" }, { web_pages::userGuide(), web_pages::support() }), tipDisplay (lookAndFeel)
{
    using namespace juce;
    using namespace juce::vorn_gui;

    addAndMakeVisible (titleLabels);

    // dontSendNotification shows the on state without firing any listener while the page is still
    // being built.
    toggleOn.setToggleState (true, dontSendNotification);
    textButtonOn.setToggleState (true, dontSendNotification);
    for (auto* c : std::initializer_list<Component*> { &toggleOff, &toggleOn, &textButton, &textButtonOn })
        addAndMakeVisible (c);

    for (auto* name : iconNames)
    {
        int size = 0;
        // getNamedResource fills size with the resource's byte count, which goes to the IconButton
        // together with the data.
        const auto* svg = BinaryData::getNamedResource (name, size);
        // icons owns each button, and add returns the pointer, so one statement both stores the
        // button and makes it visible.
        addAndMakeVisible (icons.add (new IconButton (svg, size, lookAndFeel.secondaryColour, name, nullptr)));
    }
    // The last icon shows the disabled look.
    icons.getLast()->setEnabled (false);

    for (auto orientation : { TriangleButton::left, TriangleButton::right, TriangleButton::up, TriangleButton::down })
        addAndMakeVisible (triangles.add (new TriangleButton (orientation, lookAndFeel, "Triangle", nullptr)));

    // One light for each state value from -1 to 2, all with the same colours, so the page shows
    // each of these states side by side.
    for (int state : { -1, 0, 1, 2 })
    {
        auto* light =
            lights.add (new IndicatorLight ("IndicatorLight", lookAndFeel.counterBackgroundColour,
                                            { lookAndFeel.primaryColour, lookAndFeel.secondaryColour, lookAndFeel.primaryColour }));
        light->ringStates.insert (2); // a muted stage
        light->currentState = state;
        addAndMakeVisible (light);
    }

    for (auto* slider : { &horizontal, &horizontalDisabled })
        slider->setSliderStyle (Slider::LinearHorizontal);
    vertical.setSliderStyle (Slider::LinearVertical);
    for (auto* slider : { &rotary, &rotaryDisabled })
        slider->setSliderStyle (Slider::RotaryHorizontalVerticalDrag);

    // Shared setup: no text box, a range of 0 to 100 at 62 so the thumb sits off-centre. These
    // sliders get the look-and-feel through setLookAndFeel, which the destructor undoes.
    for (auto* slider : { &horizontal, &horizontalDisabled, &vertical, &rotary, &rotaryDisabled })
    {
        slider->setTextBoxStyle (Slider::NoTextBox, true, 0, 0);
        slider->setRange (0.0, 100.0);
        slider->setValue (62.0);
        slider->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (slider);
    }
    // Disabled only after the shared setup, so both disabled sliders show the same value as their
    // enabled twins.
    horizontalDisabled.setEnabled (false);
    rotaryDisabled.setEnabled (false);

    comboBox.setLookAndFeel (&lookAndFeel);
    // The combo box has no items. The text is only displayed, and no change listener fires.
    comboBox.setText ("Funboi*", dontSendNotification);
    addAndMakeVisible (comboBox);

    textEditor.setLookAndFeel (&lookAndFeel);
    textEditor.setText ("typed text", false);
    addAndMakeVisible (textEditor);

    addAndMakeVisible (menu);

    tabs.setLookAndFeel (&lookAndFeel);
    // Colours::transparentBlack leaves the tab colours to the look-and-feel, and index -1 appends.
    // Index 1 therefore selects "Parallel".
    for (auto* name : { "Series", "Parallel", "Bypass" })
        tabs.addTab (name, Colours::transparentBlack, -1);
    tabs.setCurrentTabIndex (1);
    addAndMakeVisible (tabs);

    // The labels are UTF-8 bytes, so each one is read through CharPointer_UTF8. The loop takes
    // grid.suites to have at most four entries, one per label.
    const char* gridLabels[] = { "Stage 1", "N: 31", "Segment Size: 11.0\xc2\xb5s", "Mix: 100.0%" };
    for (int i = 0; i < grid.suites.size(); ++i)
        grid.suites[i].suite->setLabelText (CharPointer_UTF8 (gridLabels[i]));
    // Only the first light suite is given a state.
    grid.lightSuites[0]->light.currentState = 0;
    // Grid sliders sit at 40 of 0 to 100, so they look different from the page's sliders at 62.
    for (auto* suite : grid.horizontalSliderSuites)
    {
        suite->slider.setRange (0.0, 100.0);
        suite->slider.setValue (40.0);
    }
    addAndMakeVisible (grid);

    notice.setButtonText ("A notice from the maker, with a link.");
    notice.setLinkIfSafe (web_pages::product());
    notice.setVisible (true);
    addAndMakeVisible (notice);
    addAndMakeVisible (linkRow);
    addAndMakeVisible (tipDisplay);

    // setSize calls resized when the size changes, so every child must already exist at this
    // point.
    setSize (width, height);
}

// Detaches exactly the widgets given setLookAndFeel in the constructor, so none of them still
// points at the page's lookAndFeel once the page is destroyed.
GalleryPage::~GalleryPage()
{
    for (auto* slider : { &horizontal, &horizontalDisabled, &vertical, &rotary, &rotaryDisabled })
        slider->setLookAndFeel (nullptr);
    comboBox.setLookAndFeel (nullptr);
    textEditor.setLookAndFeel (nullptr);
    tabs.setLookAndFeel (nullptr);
}

// Looks up a label by its text and creates one only if none matches. This way resized, which runs
// on every size change, reuses the same labels instead of adding new ones each time. Two rows with
// the same text would share one label.
juce::vorn_gui::BasicLabel& GalleryPage::caption (const juce::String& text)
{
    for (auto* existing : captions)
        if (existing->getText() == text)
            return *existing;

    auto* label = captions.add (new juce::vorn_gui::BasicLabel (lookAndFeel, text));
    label->setColour (juce::Label::textColourId, lookAndFeel.secondaryColour);
    addAndMakeVisible (label);
    return *label;
}

void GalleryPage::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.backgroundColour);
}

// Draws a popup menu straight through the look-and-feel, with no real menu behind it. Rows are 28
// px apart, starting at y = 4; for example, "Save as..." is at 4 + 2 * 28 = 60 and is drawn
// highlighted. The separator at 88 is 4 px tall, so the last item starts at 92 and is drawn with a
// submenu arrow.
void GalleryPage::MenuPreview::paint (juce::Graphics& g)
{
    const auto w = getWidth(), item = 28;
    lookAndFeel.drawPopupMenuBackground (g, w, getHeight());
    lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 4, w, item }, "Options:");
    lookAndFeel.drawPopupMenuItem (g, { 2, 4 + item, w - 4, item }, false, true, false, false, false, "New", {}, nullptr, nullptr);
    lookAndFeel.drawPopupMenuItem (g, { 2, 4 + 2 * item, w - 4, item }, false, true, true, false, false, "Save as...", {}, nullptr,
                                   nullptr);
    lookAndFeel.drawPopupMenuItem (g, { 2, 4 + 3 * item, w - 4, 4 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    lookAndFeel.drawPopupMenuItem (g, { 2, 8 + 3 * item, w - 4, item }, false, true, false, false, true, "Preset Pack Options", {}, nullptr,
                                   nullptr);
}

// Fixed pixel layout. Captions take x = 10 to 140, and the widgets of each row start at x = 150.
void GalleryPage::resized()
{
    const int margin = 10, rowHeight = 26;
    titleLabels.setBounds (margin, 4, width - 2 * margin, 34);

    // Left column: buttons, lights, sliders, the combo box and the text field.
    int y = 48;
    // Places the caption, returns the row's top and moves y down by the row height plus an 8 px
    // gap. The first row sits at 48, height 26, so the next one starts at 82.
    auto row = [&] (const juce::String& name, int h) {
        caption (name).setBounds (margin, y, 130, h);
        const auto top = y;
        y += h + 8;
        return top;
    };

    auto top = row ("Toggles", rowHeight);
    toggleOff.setBounds (150, top + 3, 20, 20);
    toggleOn.setBounds (180, top + 3, 20, 20);
    textButton.setBounds (214, top, 100, rowHeight);
    textButtonOn.setBounds (322, top, 100, rowHeight);

    top = row ("Icons", rowHeight);
    // Icons are 34 px apart: x = 150, 184, 218 and so on.
    for (int i = 0; i < icons.size(); ++i)
        icons[i]->setBounds (150 + i * 34, top, rowHeight, rowHeight);

    top = row ("Triangles", rowHeight);
    for (int i = 0; i < triangles.size(); ++i)
        triangles[i]->setBounds (150 + i * 34, top + 4, 18, 18);

    top = row ("Lights", rowHeight);
    for (int i = 0; i < lights.size(); ++i)
        lights[i]->setBounds (150 + i * 34, top + 5, 16, 16);

    top = row ("Sliders", 16);
    horizontal.setBounds (150, top, 250, 16);
    top = row ("Disabled", 16);
    horizontalDisabled.setBounds (150, top, 250, 16);

    top = row ("Knobs", 70);
    rotary.setBounds (150, top, 70, 70);
    rotaryDisabled.setBounds (240, top, 70, 70);
    vertical.setBounds (340, top, 16, 70);

    top = row ("Combo box", rowHeight);
    comboBox.setBounds (150, top, 250, 24);
    top = row ("Text field", rowHeight);
    textEditor.setBounds (150, top, 250, 26);

    top = row ("Tabs", 30);
    tabs.setBounds (150, top, 300, 30);

    // Right column: the menu; below, the stage grid across the page.
    menu.setBounds (470, 48, 230, 4 * 28 + 40);

    // The left column ends with the tabs at 378 to 408, which leaves y at 416, so the grid at 420
    // starts just below them.
    grid.setBounds (margin, 420, 420, 104);
    // The bottom three rows are anchored to height, 24 px apart, so they stay at the bottom
    // whatever the column above holds.
    notice.setBounds (margin, height - 74, width - 2 * margin, 20);
    tipDisplay.setBounds (margin, height - 50, width - 2 * margin, 22);
    linkRow.setBounds (margin, height - 26, 530, 22);
}
