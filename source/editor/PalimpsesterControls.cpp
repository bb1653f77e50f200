#include "PalimpsesterControls.h"
#include "PixelRect.h"

PalimpsesterControls::PalimpsesterControls (juce::vorn_gui::LookAndFeel& lf)
    : modeSuite (lf), toneSuite (lf, juce::Slider::LinearHorizontal)
{
    modeSuite.addToParentAndMakeVisible (*this);
    toneSuite.addToParentAndMakeVisible (*this);

    for (int s = 0; s < numStages; ++s)
        addAndMakeVisible (stageControls.add (new PalimpsesterStageControls (lf)));
}

PalimpsesterControls::~PalimpsesterControls() = default;

void PalimpsesterControls::resized()
{
    const auto innerWidth = juce::jmax (0.0f, (float) getWidth() - 20);
    const auto innerHeight = juce::jmax (0.0f, (float) getHeight() - 20);

    // The strip along the bottom, 10 pixels in from the inner area's left.
    const auto stripHeight = juce::jmin (innerHeight, 18.0f);
    const auto stripY = 10 + innerHeight - stripHeight;

    // A row per stage above it, each followed by a 10-pixel gap.
    const auto rowPitch = (innerHeight - stripHeight) / numStages;

    for (int k = 0; k < numStages; ++k)
    {
        const auto top = 10 + (float) k * rowPitch;
        const auto height = juce::jmax (0.0f, juce::jmin (rowPitch - 10, stripY - top));
        stageControls[k]->setBounds (pixelRect (10, top, innerWidth, height));
    }

    // Each control to the left of its label, each piece as wide as it may be.
    auto x = 20.0f;
    auto remaining = juce::jmax (0.0f, innerWidth - 10);
    const auto take = [&] (float width) {
        const auto left = x;
        const auto taken = juce::jmin (remaining, width);
        x += taken;
        remaining -= taken;
        return std::pair { left, taken };
    };

    const auto [toggleX, toggleWidth] = take (18);
    const auto [modeLabelX, modeLabelWidth] = take (152);
    const auto [sliderX, sliderWidth] = take (186);
    const auto [toneLabelX, toneLabelWidth] = take (164);

    using Area = juce::Rectangle<float>;
    modeSuite.resizeInParent ({ Area (toggleX, stripY, toggleWidth, stripHeight), Area (modeLabelX, stripY, modeLabelWidth, stripHeight) });
    toneSuite.resizeInParent ({ Area (sliderX, stripY + 1, sliderWidth, juce::jmax (0.0f, stripHeight - 2)),
                                Area (toneLabelX, stripY, toneLabelWidth, stripHeight) });
}
