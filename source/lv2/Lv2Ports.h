#pragma once

#include "../ModelTree.h"

#include <cstdint>

/** The ports of the LV2 entry, in index order. The first nine are laid out
    as version 1.1.3's LV2 build laid them out, because hosts restore a
    session's control values by port index: the stereo audio pair in and
    out, the transport's time:Position events in, an event output (always
    empty), the reported latency, the host's free-wheeling and bypass
    switches. Then one control input per parameter, in the table's order.
    The plug-in's description is written from this same layout. */
namespace lv2_ports
{
constexpr uint32_t audioIn = 0, audioChannels = 2;
constexpr uint32_t audioOut = audioIn + audioChannels;
constexpr uint32_t timePosition = audioOut + audioChannels;
constexpr uint32_t notify = timePosition + 1;
constexpr uint32_t latency = notify + 1;
constexpr uint32_t freeWheeling = latency + 1;
constexpr uint32_t enabled = freeWheeling + 1;
constexpr uint32_t firstParameter = enabled + 1;

inline uint32_t numParameters() noexcept
{
    return (uint32_t) ModelTree::parameters().size();
}

inline uint32_t count() noexcept
{
    return firstParameter + numParameters();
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
