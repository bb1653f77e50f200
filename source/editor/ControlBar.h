#pragma once

#include <vorn_gui/vorn_gui.h>

/** The row under the title: undo and redo, the preset selector with its
    previous/next arrows, then reload, reset to default and random preset. */
class ControlBar : public juce::Component
{
public:
    ControlBar (juce::vorn_gui::LookAndFeel& lookAndFeel, juce::vorn_gui::PresetManager& library, const juce::URL& presetDownloadsPage,
                juce::Button::Listener* iconListener);
    ~ControlBar() override;

    void resized() override;

    juce::vorn_gui::LookAndFeel& lookAndFeel;
    juce::vorn_gui::PresetComponent presetComponent;
    juce::vorn_gui::PresetScroller presetScroller;
    juce::vorn_gui::IconButton undoButton, redoButton, reloadButton, newButton, randomPresetButton;
};
