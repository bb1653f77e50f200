/*
 * Keeps one Lv2Runtime per process, counted under a single lock. The first Use builds it, which
 * starts a message thread and waits until that thread takes the MessageManager over. The last Use
 * takes it out under the lock and deletes it. An exit handler, registered once, stops the thread
 * of a runtime still alive at exit.
 */
#include "Lv2Runtime.h"

#include <cstdlib>
#include <mutex>

namespace
{
// Made before the exit handler is registered, so it outlives the handler.
std::mutex& runtimeLock()
{
    static std::mutex lock;
    return lock;
}

Lv2Runtime* runtime = nullptr; // under runtimeLock
int users = 0;                 // under runtimeLock
bool exitHandlerRegistered = false;
} // namespace

Lv2Runtime::Use::Use()
{
    const std::scoped_lock hold (runtimeLock());

    // The post-increment tests the count from before this Use: going from 0 to 1 builds the
    // runtime, and going from 1 to 2 shares it.
    if (users++ == 0)
        runtime = new Lv2Runtime();

    if (! std::exchange (exitHandlerRegistered, true))
        std::atexit (stopAtExit);
}

Lv2Runtime::Use::~Use()
{
    Lv2Runtime* last = nullptr;
    {
        const std::scoped_lock hold (runtimeLock());

        if (--users == 0)
            last = std::exchange (runtime, nullptr);
    }

    // The runtime is deleted outside the lock, since its destructor joins the message thread.
    delete last;
}

void Lv2Runtime::stopAtExit()
{
    const std::scoped_lock hold (runtimeLock());

    if (runtime != nullptr)
        runtime->stopMessageThread();
}

Lv2Runtime::Lv2Runtime()
{
    messageThread = std::thread ([this] {
        juce::Thread::setCurrentThreadName ("Palimpsester message thread");
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
    });

    // Blocks until the thread has become the message thread, so no instance posts to the
    // MessageManager before a loop serves it.
    started.wait();
}

Lv2Runtime::~Lv2Runtime()
{
    stopMessageThread();
}

void Lv2Runtime::stopMessageThread()
{
    if (! messageThread.joinable())
        return;

    juce::MessageManager::getInstance()->stopDispatchLoop();
    messageThread.join();
}
