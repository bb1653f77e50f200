#include "Lv2Runtime.h"

Lv2Runtime::Lv2Runtime()
{
    messageThread = std::thread ([this] {
        juce::Thread::setCurrentThreadName ("Palimpsester message thread");
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
    });

    started.wait();
}

Lv2Runtime::~Lv2Runtime()
{
    juce::MessageManager::getInstance()->stopDispatchLoop();
    messageThread.join();
}
