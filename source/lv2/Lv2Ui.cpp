/*
 * Runs the editor's whole life on the plug-in's message thread and carries its parameter changes
 * to the host. Listeners on every parameter queue each change under a lock, as a port write or a
 * touch. idle swaps the queue out and replays it on the host's UI thread. Construction opens the
 * editor in the parent window and queues every current value; destruction removes the listeners
 * and then the editor, both on the message thread.
 */
#include "Lv2Ui.h"

namespace
{
/** Runs `work` on the plug-in's message thread and waits for it. */
template <typename Work>
void onMessageThread (Work&& work)
{
    // Already on the message thread, waiting for an async call would never return, so the work
    // runs directly.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        work();
        return;
    }

    juce::WaitableEvent done;
    // The captures by reference stay valid because this function blocks until done is signalled.
    juce::MessageManager::callAsync ([&work, &done] {
        work();
        done.signal();
    });
    done.wait();
}
} // namespace

Lv2Ui::Lv2Ui (Lv2Plugin& p, LV2UI_Write_Function writeFunction, LV2UI_Controller hostController, void* parentWindow,
              const LV2UI_Resize* resize, const LV2UI_Touch* touchFeature)
    : plugin (p), write (writeFunction), controller (hostController), touch (touchFeature)
{
    onMessageThread ([&] {
        auto& processor = plugin.getProcessor();
        editor.reset (processor.createEditorIfNeeded());

        if (editor == nullptr)
            return;

        editor->setVisible (true);
        editor->addToDesktop (0, parentWindow);
        nativeWindow = editor->getWindowHandle();

        for (auto* parameter : processor.getParameters())
        {
            parameter->addListener (this);
            queue (parameter->getParameterIndex(), parameter->getValue(), -1);
        }
    });

    // Runs on the calling thread once the editor exists, reporting its size to the host.
    if (resize != nullptr && editor != nullptr)
        resize->ui_resize (resize->handle, editor->getWidth(), editor->getHeight());
}

Lv2Ui::~Lv2Ui()
{
    onMessageThread ([this] {
        auto& processor = plugin.getProcessor();

        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);

        // The host side of an editor's life: the processor forgets it first.
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    });
}

void Lv2Ui::queue (int parameterIndex, std::optional<float> normalised, int touchState)
{
    const auto& parameters = ModelTree::parameters();

    // Indexes outside the model's list are dropped, so index 3 can only become port firstParameter
    // + 3.
    if (! juce::isPositiveAndBelow (parameterIndex, (int) parameters.size()))
        return;

    auto* parameter = plugin.getProcessor().tree.parameter (parameters[(size_t) parameterIndex].id);

    if (parameter == nullptr)
        return;

    const auto plain = normalised.has_value() ? parameter->convertFrom0to1 (*normalised) : 0.0f;
    const std::scoped_lock hold (queueLock);
    // A gesture carries value 0 with its touch state; a value change carries touch -1, which idle
    // turns into a write.
    pending.push_back ({ lv2_ports::firstParameter + (uint32_t) parameterIndex, plain, normalised.has_value() ? -1 : touchState });
}

void Lv2Ui::parameterValueChanged (int parameterIndex, float normalised)
{
    // Only what the user changed in the editor: the host's own changes come
    // on the audio thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        queue (parameterIndex, normalised, -1);
}

void Lv2Ui::parameterGestureChanged (int parameterIndex, bool starting)
{
    if (touch != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        queue (parameterIndex, std::nullopt, starting ? 1 : 0);
}

int Lv2Ui::idle()
{
    std::vector<Change> changes;
    {
        const std::scoped_lock hold (queueLock);
        // Swapping holds the lock only for the exchange, not while the host's functions run.
        changes.swap (pending);
    }

    for (const auto& change : changes)
    {
        // Touch entries are queued only when touch is non-null, so this dereference is covered.
        if (change.touch >= 0)
            touch->touch (touch->handle, change.port, change.touch == 1);
        else
            write (controller, change.port, sizeof (float), 0, &change.value);
    }

    return 0;
}
