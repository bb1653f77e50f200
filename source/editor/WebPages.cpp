/*
 * Builds each page's URL by appending a fixed path to the site address the build defines;
 * `makerDomain` takes the host name from that same address.
 */
#include "WebPages.h"

namespace web_pages
{
namespace
{
juce::URL page (const char* path)
{
    return juce::URL (juce::String (PALIMPSESTER_WEBSITE) + path);
}
} // namespace

juce::URL makerHome()
{
    return page ("/");
}
juce::URL product()
{
    return page ("/palimpsester");
}
juce::URL userGuide()
{
    return page ("/palimpsester/guide");
}
juce::URL support()
{
    return page ("/support");
}
juce::URL presetDownloads()
{
    return page ("/palimpsester/presets");
}

juce::String makerDomain()
{
    return juce::URL (PALIMPSESTER_WEBSITE).getDomain();
}
} // namespace web_pages
