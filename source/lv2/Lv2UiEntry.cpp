// The plug-in's LV2 UI entry: an X11 UI embedding the editor, found by the
// bundle's description in the same binary as the plug-in.
#include "Lv2Ui.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace
{
const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return (*feature)->data;

    return nullptr;
}

// The editor needs the plug-in instance itself (instance-access) and a
// window to live in; without them the host's generic controls remain.
LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
                          LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* instance = const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI));
    auto* parent = const_cast<void*> (featureData (features, LV2_UI__parent));

    if (instance == nullptr || parent == nullptr || write == nullptr)
        return nullptr;

    auto* ui = new Lv2Ui (*static_cast<Lv2Plugin*> (instance), write, controller, parent,
                          static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize)),
                          static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch)));

    if (ui->widget() == nullptr)
    {
        delete ui;
        return nullptr;
    }

    *widget = ui->widget();
    return ui;
}

void cleanup (LV2UI_Handle handle)
{
    delete static_cast<Lv2Ui*> (handle);
}

// Port values reach the editor through the processor, which the plug-in's
// run updates from the same ports.
void portEvent (LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}

int idle (LV2UI_Handle handle)
{
    return static_cast<Lv2Ui*> (handle)->idle();
}

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface { idle };
    return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor descriptor { JucePlugin_LV2URI ":UI", instantiate, cleanup, portEvent, extensionData };
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
