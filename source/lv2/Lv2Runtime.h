#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

/** What JUCE needs to run inside an LV2 host: the framework initialised and
    a message thread of the plug-in's own (timers, the editor, program loads),
    shared by every instance in the process. Each instance holds a `Use`;
    the last one to go stops the thread. A host that exits without cleaning
    up its instances leaves the thread running: it is stopped before the
    library's static objects go, and nothing else is torn down then. */
class Lv2Runtime
{
public:
    /** Holds the runtime while it lives. */
    class Use
    {
    public:
        Use();
        ~Use();

        JUCE_DECLARE_NON_COPYABLE (Use)
    };

private:
    Lv2Runtime();
    ~Lv2Runtime();

    void stopMessageThread();
    static void stopAtExit();

    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::WaitableEvent started;
    std::thread messageThread;

    JUCE_DECLARE_NON_COPYABLE (Lv2Runtime)
};
