#pragma once

#include "../ModelTree.h"

#include <cstdint>

/** The ports of the LV2 entry, in index order: the stereo audio pair in and
    out, one control input per parameter in the table's order, the host's
    bypass switch, the reported latency and the transport's time:Position
    events. The plug-in's description is written from this same layout. */
namespace lv2_ports
{
constexpr uint32_t audioIn = 0, audioChannels = 2;
constexpr uint32_t audioOut = audioIn + audioChannels;
constexpr uint32_t firstParameter = audioOut + audioChannels;

inline uint32_t numParameters() noexcept
{
    return (uint32_t) ModelTree::parameters().size();
}

inline uint32_t enabled() noexcept
{
    return firstParameter + numParameters();
}

inline uint32_t latency() noexcept
{
    return enabled() + 1;
}

inline uint32_t timePosition() noexcept
{
    return latency() + 1;
}

inline uint32_t count() noexcept
{
    return timePosition() + 1;
}

/** The key under which the state document is stored, as version 1.1.3's
    LV2 build stored it: the text of JUCE's base-64 encoding, as an
    atom:String. */
inline const char* stateKeySuffix() noexcept
{
    return ":StateString";
}

/** The key of a program number, which the presets of version 1.1.3's
    manifest carried. */
inline const char* programKeySuffix() noexcept
{
    return ":Program";
}
} // namespace lv2_ports
