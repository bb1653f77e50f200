/*
 * Maps URI strings to URIDs and back for a test host, one object serving both LV2 features through
 * its handle.
 */
#pragma once

#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

/** The URID map and unmap features of a test host, both ways through one
    table. */
struct LilvUrids
{
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<LilvUrids*> (handle);
        auto found = self.ids.find (uri);
        if (found != self.ids.end())
            return found->second;
        self.uris.emplace_back (uri);
        /* The size after appending gives 1 for the first URI, so IDs start at 1 and unmap indexes
           with urid - 1. */
        return self.ids[uri] = (LV2_URID) self.uris.size();
    }

    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto& self = *static_cast<LilvUrids*> (handle);
        /* Zero or unknown IDs give null. */
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID operator() (const char* uri) { return map (this, uri); }

    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    /* Both features hold `this`, so the object must stay where it is while a host uses them. */
    LV2_URID_Map mapFeature { this, map };
    LV2_URID_Unmap unmapFeature { this, unmap };
};
