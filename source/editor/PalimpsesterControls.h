#pragma once

#include "../ModelTree.h"
#include "PalimpsesterStageControls.h"

/** The three stage panels, one above the other, and below them a strip with
    the mode toggle and the tone slider. */
class PalimpsesterControls : public juce::Component
{
public:
    explicit PalimpsesterControls (juce::vorn_gui::LookAndFeel& lookAndFeel);
    ~PalimpsesterControls() override;

    void resized() override;

    juce::vorn_gui::ToggleButtonSuite modeSuite;
    juce::vorn_gui::SliderSuite toneSuite;
    juce::OwnedArray<PalimpsesterStageControls> stageControls;

    /** Stage 1 to 3. */
    PalimpsesterStageControls& stage (int stageIndex) const { return *stageControls.getUnchecked (stageIndex - 1); }

    static constexpr int numStages = ModelTree::numStages;
};
