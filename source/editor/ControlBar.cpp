/*
 * Builds the row of controls above the stage panels: the preset selector and its scroller, plus
 * five icon buttons drawn from embedded SVG resources, whose clicks all go to the one listener
 * passed in. `resized` lays the pieces out left to right from fixed widths, shrinking or dropping
 * whatever no longer fits.
 */
#include "ControlBar.h"
#include "../EmbeddedResources.h"
#include "PixelRect.h"

using namespace juce::vorn_gui;

namespace
{
/** An embedded icon's bytes; none when it is missing. */
struct Icon
{
    const char* data = nullptr;
    int size = 0;
};

// The resource is found by name, and its size comes back through the out-parameter; when no
// resource has that name, `data` stays null.
Icon icon (const char* resourceName)
{
    Icon found;
    found.data = BinaryData::getNamedResource (resourceName, found.size);
    return found;
}
} // namespace

ControlBar::ControlBar (LookAndFeel& lf, PresetManager& library, const juce::URL& downloadsPage, juce::Button::Listener* listener)
    : lookAndFeel (lf), presetComponent (lf, downloadsPage, library), presetScroller (lf, presetComponent),
      undoButton (icon ("undo_svg").data, icon ("undo_svg").size, lf.secondaryColour, "UndoButton", listener),
      redoButton (icon ("redo_svg").data, icon ("redo_svg").size, lf.secondaryColour, "RedoButton", listener),
      reloadButton (icon ("reload_svg").data, icon ("reload_svg").size, lf.secondaryColour, "ReloadButton", listener),
      newButton (icon ("new_svg").data, icon ("new_svg").size, lf.secondaryColour, "NewButton", listener),
      randomPresetButton (icon ("randomPreset_svg").data, icon ("randomPreset_svg").size, lf.secondaryColour, "RandomPresetButton",
                          listener)
{
    for (auto* child : std::initializer_list<juce::Component*> { &presetComponent, &presetScroller, &undoButton, &redoButton, &reloadButton,
                                                                 &newButton, &randomPresetButton })
        addAndMakeVisible (child);

    // The five icon buttons share one hover frame colour, so a hovered button is outlined like the
    // focused control.
    for (auto* button : { &undoButton, &redoButton, &reloadButton, &newButton, &randomPresetButton })
        button->hoverFrameColour = lf.counterBackgroundColour;
}

ControlBar::~ControlBar() = default;

void ControlBar::resized()
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    auto x = 0.0f;

    // Left to right, each piece as wide as what is left allows; positions
    // accumulate as floats (the scroller is 36.3 wide).
    const auto place = [&] (juce::Component* piece, float pieceWidth) {
        // Each piece gets its full width only while room is left. For example, at 300 pixels wide,
        // undo, redo and the first gap take 52, the selector gets 248 instead of 250, and every
        // later piece gets zero width.
        const auto taken = juce::jmin (juce::jmax (0.0f, width - x), pieceWidth);

        if (piece != nullptr)
            piece->setBounds (pixelRect (x, 0, taken, height));

        x += taken;
    };

    place (&undoButton, 22);
    place (&redoButton, 22);
    // A null piece only advances x, leaving an 8-pixel gap.
    place (nullptr, 8);
    place (&presetComponent, 250);
    place (nullptr, 8);
    // Positions after this are fractional: the reload button starts at 354.3, which pixelRect
    // rounds to 354, and the full row needs 436.3 pixels.
    place (&presetScroller, 36.3f);
    place (nullptr, 8);
    place (&reloadButton, 22);
    place (nullptr, 8);
    place (&newButton, 22);
    place (nullptr, 8);
    place (&randomPresetButton, 22);
}
