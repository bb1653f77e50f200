// The plug-in's LV2 entry: the descriptor that hosts find by the bundle's
// description, and the functions it points to. Written on the LV2 headers
// around the same processor the other formats wrap.
#include "Lv2Plugin.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace
{
const LV2_URID_Map* findMap (const LV2_Feature* const* features)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*feature)->data);

    return nullptr;
}

Lv2Plugin& pluginOf (LV2_Handle handle)
{
    return *static_cast<Lv2Plugin*> (handle);
}

// Everything else a host may offer (options, block lengths) is optional:
// the processor takes blocks of any size at any rate.
LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    const auto* map = findMap (features);

    if (map == nullptr || ! (sampleRate > 0.0))
        return nullptr;

    return new Lv2Plugin (sampleRate, *map);
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    pluginOf (handle).connect (port, data);
}

void activate (LV2_Handle handle)
{
    pluginOf (handle).activate();
}

void run (LV2_Handle handle, uint32_t numSamples)
{
    pluginOf (handle).run (numSamples);
}

void deactivate (LV2_Handle) {}

void cleanup (LV2_Handle handle)
{
    delete static_cast<Lv2Plugin*> (handle);
}

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
{
    return pluginOf (handle).save (store, state);
}

LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                          const LV2_Feature* const*)
{
    return pluginOf (handle).restore (retrieve, state);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { save, restore };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

const LV2_Descriptor descriptor { JucePlugin_LV2URI, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData };
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
