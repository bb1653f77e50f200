#pragma once

namespace juce::vorn_gui
{

/** The preset selector: a combo box whose menu is rebuilt from the preset
    library every time it opens, and the loader's display, which names what
    is loaded with a trailing space, or with "*" once changed. Every file
    dialog is asynchronous; its callback is a function of the chosen file,
    which tests call directly. A command the user gave that fails says so
    through `showMessage`; nothing else is reported. Message thread only. */
class PresetComponent : public ComboBox, public ComboBox::Listener, public PresetManager::PresetLoader::PresetDisplay
{
public:
    /** The menu's commands; presets take the ids from `firstPresetId` on. */
    enum Command
    {
        save = 1,
        saveAs = 2,
        browseOpen = 3,
        newPreset = 4,
        createPack = 5,
        importPack = 6,
        downloads = 7,
        cleared = 9,
        firstPresetId = 10
    };

    PresetComponent (LookAndFeel& lookAndFeel, const URL& downloadsPage, PresetManager& library);
    ~PresetComponent() override;

    void showPopup() override;
    void comboBoxChanged (ComboBox*) override;
    void updatedPresetModified (bool modified) override;
    void showLoadedPreset() override;

    void createSubMenu();
    void resetChoice();
    void triggerSave();

    /** Carries out a menu item at once, as choosing it from the menu does:
        a command, or loading the preset with that id. Buttons use it
        rather than selecting an item asynchronously, which a text update
        in between (the marker, `resetChoice`) would undo. */
    void choose (int id);

    /** Previous (-1) or next (+1): loads the next preset in listing order
        that loads, reporting those that do not, at most once round. */
    void stepPreset (int direction);

    void launchSaveAs();
    void launchOpen();
    void launchCreatePresetPack();
    void launchUnpackPresetPack();

    /** What each dialog does with the file chosen (none: cancelled). */
    void saveAsChosen (const File& file);
    void openChosen (const File& file);
    void packSourceChosen (const File& folder);
    void packTargetChosen (const File& file);
    void unpackChosen (const File& archive);

    /** Whether one of the selector's dialogs is open; a launch meanwhile is
        ignored. */
    bool isDialogOpen() const noexcept { return dialogOpen; }

    /** Shows a short message where the user looks (empty: clears it). */
    std::function<void (const String& message)> showMessage;

    /** Asks whether an existing file may be replaced and answers through
        the callback; by default an asynchronous question box. */
    std::function<void (const File& file, std::function<void (bool replace)> answer)> confirmReplace;

    URL downloadsUrl;
    PresetManager* manager;

private:
    void launch (FileChooser& chooser, int chooserFlags, std::function<void (const File&)> callback);
    void saveAsTo (const File& file);
    void refresh();
    void report (const String& message);
    PresetManager::PresetLoader& loader() const { return *manager->loader; }

    std::unique_ptr<FileChooser> saveChooser, openChooser, packSourceChooser, packTargetChooser, unpackChooser;
    File packSource;
    bool dialogOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponent)
};

/** The previous and next buttons beside the selector. */
class PresetScroller : public Component, public Button::Listener
{
public:
    PresetScroller (LookAndFeel& lookAndFeel, PresetComponent& selector);
    ~PresetScroller() override;

    void resized() override;
    void buttonClicked (Button* button) override;

    TriangleButton leftButton, rightButton;
    PresetComponent* presetComponent;
};

} // namespace juce::vorn_gui
