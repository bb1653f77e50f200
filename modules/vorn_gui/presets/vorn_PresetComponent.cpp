namespace juce::vorn_gui
{
namespace
{
String titleOf (const File& file)
{
    return PresetManager::Preset::titleFromFilename (file);
}
} // namespace

PresetComponent::PresetComponent (LookAndFeel& lf, const URL& downloadsPage, PresetManager& library)
    : downloadsUrl (downloadsPage), manager (&library)
{
    const auto start = manager->getPresetsFolder();
    const auto presets = "*" + manager->fileExtension;
    const auto packs = "*" + manager->packExtension;
    saveChooser = std::make_unique<FileChooser> ("Save Preset", start, presets, true);
    openChooser = std::make_unique<FileChooser> ("Load Preset", start, presets, true);
    packSourceChooser = std::make_unique<FileChooser> ("Create Preset Pack From..", start, packs, true);
    packTargetChooser = std::make_unique<FileChooser> ("Save Pack To...", start, packs, true);
    unpackChooser = std::make_unique<FileChooser> ("Open Preset Pack", start, packs, true);

    confirmReplace = [this] (const File& file, std::function<void (bool)> answer) {
        const auto options = MessageBoxOptions()
                                 .withIconType (MessageBoxIconType::QuestionIcon)
                                 .withTitle ("Save Preset")
                                 .withMessage (quoted (file.getFileName()) + " exists already. Replace it?")
                                 .withButton ("Replace")
                                 .withButton ("Cancel")
                                 .withAssociatedComponent (this);
        AlertWindow::showAsync (options, [answer] (int button) { answer (button == 1); });
    };

    setLookAndFeel (&lf);

    // A focused combo box would take the arrow keys itself, loading "New"
    // and then opening a dialog: the box never takes the focus.
    setWantsKeyboardFocus (false);
    addListener (this);
    loader().display = this;

    manager->rescan();
    createSubMenu();
    resetChoice();
}

PresetComponent::~PresetComponent()
{
    if (loader().display == this)
        loader().display = nullptr;

    removeListener (this);
    setLookAndFeel (nullptr);
}

void PresetComponent::report (const String& message)
{
    if (showMessage)
        showMessage (message);
}

void PresetComponent::showPopup()
{
    refresh();
    ComboBox::showPopup();
}

void PresetComponent::refresh()
{
    manager->rescan();
    createSubMenu();
    resetChoice();
}

void PresetComponent::createSubMenu()
{
    auto& menu = *getRootMenu();
    menu.clear();

    menu.addSectionHeader ("Options:");
    menu.addItem (newPreset, "New");
    menu.addItem (browseOpen, "Browse/Open...");
    menu.addItem (save, "Save");
    menu.addItem (saveAs, "Save as...");
    menu.addSeparator();

    PopupMenu packOptions;
    packOptions.addItem (importPack, "Import...");
    packOptions.addItem (createPack, "Create...");
    packOptions.addItem (downloads, "Downloads & Info");
    menu.addSubMenu ("Preset Pack Options", packOptions);
    menu.addSeparator();

    StringArray usedNames;
    menu.addSectionHeader ("Factory Presets:");
    manager->addFactoryPresetsToMenu (menu, usedNames);

    menu.addSectionHeader ("User Presets:");
    manager->addUserPresetsToMenu (menu, usedNames);
}

void PresetComponent::resetChoice()
{
    // The box names what is loaded, never merely what was chosen last.
    const auto title = manager->getLoadedTitle();
    const auto text = title.isNotEmpty() ? title + " " : String ("*New ");

    // Between choices the box holds no item: choosing any, the loaded one
    // included, is reported as a change.
    setSelectedId (cleared, dontSendNotification);
    setText (text, dontSendNotification);
    updatedPresetModified (loader().presetModified.load());
}

void PresetComponent::updatedPresetModified (bool modified)
{
    const auto text = getText();

    if (modified && ! text.endsWithChar ('*'))
        setText (text.trimEnd() + "*", dontSendNotification);
    else if (! modified && text.endsWithChar ('*'))
        setText (text.dropLastCharacters (1) + " ", dontSendNotification);
}

void PresetComponent::showLoadedPreset()
{
    resetChoice();
}

void PresetComponent::comboBoxChanged (ComboBox*)
{
    choose (getSelectedId());
}

void PresetComponent::choose (int id)
{
    if (id == cleared || id == 0)
        return;

    // Whatever the user does next replaces the last message.
    report ({});

    switch (id)
    {
        case save: triggerSave(); return;
        case saveAs: launchSaveAs(); break;
        case browseOpen: launchOpen(); break;
        case createPack: launchCreatePresetPack(); break;
        case importPack: launchUnpackPresetPack(); break;
        case downloads: downloadsUrl.launchInDefaultBrowser(); break;

        case newPreset:
            // Reload still reloads the preset selected before, but nothing
            // is loaded that Save could overwrite. Undo brings back what
            // was there.
            loader().loadDefaultState();
            manager->markNothingLoaded();
            break;

        default:
            if (id >= firstPresetId)
                if (const auto loaded = manager->loadPreset (id); loaded.failed())
                    report (loaded.getErrorMessage());
            break;
    }

    resetChoice();
}

void PresetComponent::stepPreset (int direction)
{
    report ({});
    manager->rescan();

    // A preset that fails to load is passed over, so the walk never sticks;
    // it ends where it started at the latest.
    const auto start = manager->getSelectedId();
    std::set<int> failed;
    String firstFailure;

    for (auto id = manager->idAfter (start, direction); id != -1 && id != start && failed.count (id) == 0;
         id = manager->idAfter (id, direction))
    {
        const auto loaded = manager->loadPreset (id);

        if (loaded.wasOk())
            break;

        failed.insert (id);

        if (firstFailure.isEmpty())
            firstFailure = loaded.getErrorMessage();
    }

    resetChoice();
    report (firstFailure);
}

void PresetComponent::triggerSave()
{
    const auto target = manager->getSaveTarget();

    // Only the user preset whose values are loaded is overwritten; with
    // none, Save asks where to save.
    if (target != File())
    {
        if (loader().savePresetState (target))
        {
            report ({});
            resetChoice();
            return;
        }

        report (couldNot ("save", titleOf (target), whyNotWritable (target)));
    }

    launchSaveAs();
    resetChoice();
}

//==============================================================================
void PresetComponent::launch (FileChooser& chooser, int chooserFlags, std::function<void (const File&)> callback)
{
    // A second launch while a dialog is open would destroy the running one.
    if (dialogOpen)
        return;

    dialogOpen = true;
    SafePointer<PresetComponent> self (this);

    chooser.launchAsync (chooserFlags, [self, callback] (const FileChooser& finished) {
        if (self == nullptr)
            return;

        self->dialogOpen = false;
        callback (finished.getResult());
    });
}

void PresetComponent::launchSaveAs()
{
    launch (*saveChooser,
            FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles | FileBrowserComponent::warnAboutOverwriting,
            [this] (const File& file) { saveAsChosen (file); });
}

void PresetComponent::launchOpen()
{
    launch (*openChooser, FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles,
            [this] (const File& file) { openChosen (file); });
}

void PresetComponent::launchCreatePresetPack()
{
    launch (*packSourceChooser, FileBrowserComponent::openMode | FileBrowserComponent::canSelectDirectories,
            [this] (const File& folder) { packSourceChosen (folder); });
}

void PresetComponent::launchUnpackPresetPack()
{
    launch (*unpackChooser, FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles,
            [this] (const File& archive) { unpackChosen (archive); });
}

void PresetComponent::saveAsChosen (const File& file)
{
    if (file == File())
    {
        refresh();
        return;
    }

    // The dialog adds no suffix, and a file without it is never listed. The
    // dialog asked before replacing the name as typed, not the completed
    // one: that is asked here.
    const auto target = manager->hasPresetSuffix (file) ? file : File (file.getFullPathName() + manager->fileExtension);

    if (target != file && target.exists() && confirmReplace)
    {
        SafePointer<PresetComponent> self (this);
        confirmReplace (target, [self, target] (bool replace) {
            if (self == nullptr)
                return;

            if (replace)
                self->saveAsTo (target);
            else
                self->refresh();
        });
        return;
    }

    saveAsTo (target);
}

void PresetComponent::saveAsTo (const File& file)
{
    // Saved first; only a file that now holds the state is adopted. A file
    // made for this save goes again when the save fails.
    const auto created = ! file.exists();

    if (file.isDirectory() || (created && ! createFile (file, 1, 0)))
    {
        report (couldNot ("save", titleOf (file), whyNotWritable (file)));
        refresh();
        return;
    }

    if (loader().savePresetState (file))
    {
        manager->adoptFile (file);
    }
    else
    {
        report (couldNot ("save", titleOf (file), whyNotWritable (file)));

        if (created)
            file.deleteFile();
    }

    refresh();
}

void PresetComponent::openChosen (const File& file)
{
    if (file != File())
    {
        MemoryBlock bytes;

        if (const auto read = readWholeFile (file, bytes, PresetManager::maxPresetFileBytes); read.failed())
            report (couldNot ("load", titleOf (file), read.getErrorMessage()));
        else if (! loader().loadPresetState (bytes))
            report (couldNot ("load", titleOf (file), "not a preset file"));
        else
            manager->adoptFile (file);
    }

    refresh();
}

void PresetComponent::packSourceChosen (const File& folder)
{
    // Only a folder the library lists: the presets folder or one below it.
    if (folder == File())
        return;

    if (! manager->isListedFolder (folder))
    {
        report (couldNot ("pack", folder.getFileName(), "only the presets folder and its sub-folders can be packed"));
        return;
    }

    packSource = folder;
    launch (*packTargetChooser,
            FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles | FileBrowserComponent::warnAboutOverwriting,
            [this] (const File& file) { packTargetChosen (file); });
}

void PresetComponent::packTargetChosen (const File& file)
{
    const auto source = std::exchange (packSource, File());

    if (file == File())
        return;

    const auto entries = manager->packEntriesOf (source);
    const auto made = entries.has_value() ? preset_packs::createPack (
                          *entries, file, manager->packExtension, [this] (MemoryBlock& bytes) { return loader().cleanPresetFile (bytes); })
                                          : Result::fail ("the folder is gone");

    if (made.failed())
        report (couldNot ("pack", source.getFileName(), made.getErrorMessage()));
}

void PresetComponent::unpackChosen (const File& archive)
{
    if (archive != File())
    {
        File imported;
        const auto unpacked = preset_packs::importPack (
            archive, manager->getPresetsFolder(), manager->fileExtension,
            [this] (MemoryBlock& bytes) { return loader().cleanPresetFile (bytes); }, imported);

        if (unpacked.failed())
            report (couldNot ("import", archive.getFileNameWithoutExtension(), unpacked.getErrorMessage()));
    }

    refresh();
}

//==============================================================================
PresetScroller::PresetScroller (LookAndFeel& lf, PresetComponent& selector)
    : leftButton (TriangleButton::left, lf, "LeftScrollerButton", this),
      rightButton (TriangleButton::right, lf, "RightScrollerButton", this), presetComponent (&selector)
{
    addAndMakeVisible (leftButton);
    addAndMakeVisible (rightButton);
}

PresetScroller::~PresetScroller()
{
    leftButton.removeListener (this);
    rightButton.removeListener (this);
}

void PresetScroller::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto side = jmin (w / 2, h / 2);
    const auto left = jmin (w, side);
    const auto right = jmin (w - left, side);
    leftButton.setBounds (Rectangle<float> (0, 0, left, h).toNearestInt());
    rightButton.setBounds (Rectangle<float> (w - right, 0, right, h).toNearestInt());
}

void PresetScroller::buttonClicked (Button* button)
{
    presetComponent->stepPreset (button == &leftButton ? -1 : 1);
}

} // namespace juce::vorn_gui
