#include "vorn_gui.h"

#include <sys/stat.h>

#include "text/vorn_NumberText.cpp"
#include "text/vorn_Utf8Text.cpp"
#include "text/vorn_FittedText.cpp"
#include "lookandfeel/vorn_LookAndFeel.cpp"
#include "widgets/vorn_BasicWidgets.cpp"
#include "widgets/vorn_Links.cpp"
#include "widgets/vorn_Dialogs.cpp"
#include "suites/vorn_LabeledSuite.cpp"
#include "suites/vorn_LabeledSuiteGrid.cpp"
#include "hints/vorn_TipDisplayComponent.cpp"

#include "files/vorn_FileServerManager.cpp"
#include "files/vorn_WholeFiles.cpp"
#include "presets/vorn_BitShift.cpp"
#include "presets/vorn_PresetLoader.cpp"
#include "presets/vorn_PresetManager.cpp"
#include "presets/vorn_PresetPacks.cpp"
#include "presets/vorn_PresetComponent.cpp"
