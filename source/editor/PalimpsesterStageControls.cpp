#include "PalimpsesterStageControls.h"

using namespace juce::vorn_gui;

namespace
{
const juce::Array<int> stageKinds { LabeledSuiteGrid::indicatorLight, LabeledSuiteGrid::horizontalSlider,
                                    LabeledSuiteGrid::horizontalSlider, LabeledSuiteGrid::horizontalSlider };
} // namespace

PalimpsesterStageControls::PalimpsesterStageControls (LookAndFeel& lf)
    : outlineColour (lf.counterBackgroundColour), grid (lf, stageKinds, 4, 1, lf.secondaryColour)
{
    addAndMakeVisible (grid);

    // State 2: a stage muted by its light shows a violet ring around a dot,
    // told from the lit disc by its shape rather than by a shade.
    light().colours.add (lf.primaryColour);
    light().ringStates.insert (lightMuted);
}

PalimpsesterStageControls::~PalimpsesterStageControls() = default;

IndicatorLightSuite& PalimpsesterStageControls::lightSuite() const
{
    return *grid.lightSuites.getUnchecked (0);
}

SliderSuite& PalimpsesterStageControls::sliderSuite (ModelTree::ArgType kind) const
{
    const auto* row = ModelTree::kind (kind);
    jassert (row != nullptr && row->place == ModelTree::EditorPlace::stagePanel);
    return *grid.horizontalSliderSuites.getUnchecked (row != nullptr ? row->panelRow : 0);
}

void PalimpsesterStageControls::paint (juce::Graphics& g)
{
    // Only an outline: the editor's background shows through the panel.
    g.setColour (outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 20.0f, 3.0f);
}

void PalimpsesterStageControls::resized()
{
    grid.setBounds (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20));
}
