#pragma once

#include "../ModelTree.h"
#include <vorn_gui/vorn_gui.h>

/** One stage's panel: its on/off light and its three sliders (number of
    segments, segment length, mix) in a grid, inside a rounded outline. */
class PalimpsesterStageControls : public juce::Component
{
public:
    explicit PalimpsesterStageControls (juce::vorn_gui::LookAndFeel& lookAndFeel);
    ~PalimpsesterStageControls() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::vorn_gui::IndicatorLightSuite& lightSuite() const;
    juce::vorn_gui::IndicatorLight& light() const { return lightSuite().light; }

    /** The slider of one per-stage kind: segments, segment length, mix. */
    juce::vorn_gui::SliderSuite& sliderSuite (ModelTree::ArgType kind) const;

    /** The light's states, as indices into its colours. */
    enum LightState
    {
        lightOff = -1,
        lightOn = 0,
        lightMuted = 2
    };

    juce::Colour outlineColour;
    juce::vorn_gui::LabeledSuiteGrid grid;
};
