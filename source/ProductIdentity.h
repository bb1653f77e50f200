#pragma once

#include <vorn_gui/vorn_gui.h>

/** Who the plug-in is, from the build's definitions (CMake's project and
    plug-in settings) and nowhere else. */
namespace product_identity
{
/** "Quillmark". */
juce::String maker();

/** "Palimpsester". */
juce::String name();

/** "1.1.3". */
juce::String version();

/** What an instance calls itself, which also names its data folder: the
    name and the major and minor version, "Palimpsester_v1-1". */
juce::String instanceName();

/** The name and the whole version, as the editor's subtitle carries it:
    "Palimpsester_v1-1-3". */
juce::String versionedName();

/** Where the plug-in keeps its data below a base location:
    "/Quillmark/Palimpsester_v1-1". */
juce::String dataFolderName();

/** The environment variable that, when set, is the only base of the data
    folder: tests and tools keep away from the user's folders with it. */
inline constexpr const char* dataRootVariable = PALIMPSESTER_DATA_ROOT_VARIABLE;

/** The data folder's name and variable, for the toolkit's data folder. */
juce::vorn_gui::FileServerManager::Place dataFolderPlace();
} // namespace product_identity
