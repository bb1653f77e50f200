// palimpsester-gallery: pictures of the toolkit and of the editor.
//   palimpsester-gallery                   shows every widget of the toolkit in a window
//   palimpsester-gallery --editor [PRESET] shows the plug-in's editor, with a factory
//                                          preset loaded (default "Funboi")
//   --png FILE                             writes the picture to FILE and quits
//   --scale S                              draws at S times the size, as a display
//                                          scale of S shows it (default 1)
#include "GalleryPage.h"
#include <PluginProcessor.h>
#include <QuietX11.h>
#include <editor/PluginEditor.h>

#include <iostream>

namespace
{
/** Shows a page; with a target file, writes it once it has been painted
    and ends the message loop. */
class GalleryWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    GalleryWindow (juce::Component& pageToShow, juce::File target, float scale)
        : DocumentWindow ("Palimpsester", juce::Colours::black, DocumentWindow::closeButton), page (pageToShow), png (std::move (target)),
          snapshotScale (scale)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&page, true);
        setVisible (true);

        if (png != juce::File())
            startTimer (600);
    }

    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }

    bool written = false;

private:
    void timerCallback() override
    {
        stopTimer();
        const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, snapshotScale);
        png.getParentDirectory().createDirectory();
        png.deleteFile();
        juce::FileOutputStream out (png);
        written = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    juce::Component& page;
    juce::File png;
    float snapshotScale;
};

/** The editor of a processor with one factory preset loaded. */
struct EditorPage
{
    explicit EditorPage (const juce::String& presetName)
    {
        presetId = processor.presetManager.factoryPresetIdNamed (presetName);
        found = presetId != -1;
        editor = std::make_unique<PluginEditor> (processor);

        if (found)
            editor->controlBar.presetComponent.setSelectedId (presetId, juce::sendNotificationSync);
    }

    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
    bool found = false;
    int presetId = -1;
};

int usage()
{
    std::cerr << "usage: palimpsester-gallery [--editor [PRESET]] [--png FILE] [--scale S]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File target;
    float scale = 1.0f;
    bool showEditor = false;
    juce::String presetName ("Funboi");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--png" && i + 1 < argc)
            target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (argument == "--scale" && i + 1 < argc)
            scale = juce::jlimit (0.5f, 4.0f, (float) std::atof (argv[++i]));
        else if (argument == "--editor")
        {
            showEditor = true;
            if (i + 1 < argc && ! juce::String (argv[i + 1]).startsWith ("--"))
                presetName = argv[++i];
        }
        else
            return usage();
    }

    quietX11Errors();
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Desktop::getInstance().setGlobalScaleFactor (scale);
    bool written = false;
    {
        std::unique_ptr<GalleryPage> gallery;
        std::unique_ptr<EditorPage> editor;

        if (showEditor)
        {
            editor = std::make_unique<EditorPage> (presetName);
            if (! editor->found)
            {
                std::cerr << "no factory preset named \"" << presetName << "\"\n";
                return 2;
            }
        }
        else
            gallery = std::make_unique<GalleryPage>();

        juce::Component& page = showEditor ? static_cast<juce::Component&> (*editor->editor) : *gallery;
        GalleryWindow window (page, target, scale);
        juce::MessageManager::getInstance()->runDispatchLoop();
        written = window.written;
    }

    if (target != juce::File())
    {
        std::cout << (written ? "wrote " : "could not write ") << target.getFullPathName() << "\n";
        return written ? 0 : 1;
    }

    return 0;
}
