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

    /** Opens the menu, noting when and where: a pick that arrives before
        the pointer has moved, within `accidentalPickMilliseconds`, is the
        second click of a double click on the box landing on whatever item
        opened under the pointer, and is ignored. */
    void showPopup() override;
    void comboBoxChanged (ComboBox*) override;
    void resized() override;

    /** Return or space opens the menu; the arrow keys are left to the
        editor (a box would load the item next to the cleared one). */
    bool keyPressed (const KeyPress& key) override;

    /** The hint that the box shows, to which the whole name is added when
        the box cannot show it whole. */
    void setHint (const String& hint);

    /** The name of what is loaded, with its marker, as it fits in the box:
        shortened in the middle, so that the end (a folder) and the "*"
        stay. */
    String shownTitle() const { return getText(); }

    static constexpr int accidentalPickMilliseconds = 1000;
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

    /** Loads a random preset among those that load, other than the one
        selected; reports only when none loads. */
    void loadRandomPreset();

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

    /** The open file dialog's window, or the last question's; for tests. */
    Component* openDialogWindow() const;

    /** Shows a short message where the user looks (empty: clears it). */
    std::function<void (const String& message)> showMessage;

    /** Asks whether an existing file may be replaced and answers through
        the callback; by default an asynchronous question box. */
    std::function<void (const File& file, std::function<void (bool replace)> answer)> confirmReplace;

    URL downloadsUrl;
    PresetManager* manager;

private:
    void launch (FileDialog& dialog, int browserFlags, std::function<void (const File&)> callback);
    void saveAsTo (const File& file);
    void refresh();
    void report (const String& message);
    void showTitle (bool modified);
    bool isAccidentalPick() const;
    PresetManager::PresetLoader& loader() const { return *manager->loader; }

    FileDialog saveDialog, openDialog, packSourceDialog, packTargetDialog, unpackDialog;
    QuestionDialog question;
    FileDialog* openFileDialog = nullptr;
    File packSource;
    bool dialogOpen = false;

    String loadedTitle, hint;
    uint32 menuOpenedAt = 0;
    Point<float> menuOpenedFrom;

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
