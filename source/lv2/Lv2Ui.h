#pragma once

#include "Lv2Plugin.h"

#include <lv2/ui/ui.h>

#include <mutex>

/** The plug-in's editor as an LV2 X11 UI, embedded in the window the host
    gives. The editor lives on the plug-in's message thread; what the user
    changes in it (a slider, a typed value, a preset load, an undo, a reset)
    is queued there and handed to the host's write function from the host's
    UI thread, in `idle`, with the touch of each gesture where the host
    offers it, so that the host's controls, lanes and automation recording
    follow as for the VST3. Changes the host made itself (its ports reach
    the processor on the audio thread) are not sent back. When the editor
    opens, every value is sent once: after an old session the host's ports
    then show what the plug-in uses. */
class Lv2Ui : private juce::AudioProcessorParameter::Listener
{
public:
    Lv2Ui (Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller, void* parentWindow, const LV2UI_Resize* resize,
           const LV2UI_Touch* touch);
    ~Lv2Ui() override;

    LV2UI_Widget widget() const noexcept { return nativeWindow; }

    /** Host UI thread: hands the queued changes to the host. */
    int idle();

private:
    struct Change
    {
        uint32_t port;
        float value;
        int touch; // 1 grabbed, 0 released, -1 none
    };

    void parameterValueChanged (int parameterIndex, float normalised) override;
    void parameterGestureChanged (int parameterIndex, bool starting) override;
    void queue (int parameterIndex, std::optional<float> value, int touch);

    Lv2Plugin& plugin;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Touch* const touch;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    LV2UI_Widget nativeWindow = nullptr;

    std::mutex queueLock;
    std::vector<Change> pending; // under queueLock

    JUCE_DECLARE_NON_COPYABLE (Lv2Ui)
};
