#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

/** What JUCE needs to run inside an LV2 host: the framework initialised and
    a message thread of the plug-in's own (timers, the editor, program loads),
    shared by every instance in the process and stopped with the last. */
class Lv2Runtime
{
public:
    Lv2Runtime();
    ~Lv2Runtime();

private:
    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::WaitableEvent started;
    std::thread messageThread;

    JUCE_DECLARE_NON_COPYABLE (Lv2Runtime)
};
