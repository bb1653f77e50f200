/*
 * Implements the preset selector, a combo box whose menu holds commands, pack options and the
 * library's factory and user presets, and the scroller that steps through those presets. Menu
 * picks reach comboBoxChanged, which filters out accidental picks and passes the id to choose.
 * That either runs a command or loads a preset through the manager, and always ends in
 * resetChoice, so the box shows the loaded title rather than the picked item. File commands go
 * through launch, which lets only one dialog run at a time. Each dialog's callback is one of the
 * *Chosen methods, which reports failures through showMessage and refreshes the listing.
 */
namespace juce::vorn_gui
{
namespace
{
String titleOf (const File& file)
{
    return PresetManager::Preset::titleFromFilename (file);
}
} // namespace

// Every dialog starts in the presets folder. The pack source dialog filters on "*" because it
// picks folders, not files of one suffix.
PresetComponent::PresetComponent (LookAndFeel& lf, const URL& downloadsPage, PresetManager& library)
    : downloadsUrl (downloadsPage), manager (&library),
      saveDialog (lf, "Save Preset", library.getPresetsFolder(), "*" + library.fileExtension),
      openDialog (lf, "Load Preset", library.getPresetsFolder(), "*" + library.fileExtension),
      packSourceDialog (lf, "Create Preset Pack From...", library.getPresetsFolder(), "*"),
      packTargetDialog (lf, "Save Pack To...", library.getPresetsFolder(), "*" + library.packExtension),
      unpackDialog (lf, "Open Preset Pack", library.getPresetsFolder(), "*" + library.packExtension), question (lf)
{
    // The default confirmation goes through the shared question dialog. Tests may replace it with
    // a synchronous answer.
    confirmReplace = [this] (const File& file, std::function<void (bool)> answer) {
        question.ask ("Save Preset", quoted (file.getFileName()) + " exists already. Replace it?", "Replace", "Cancel", this, answer);
    };

    setLookAndFeel (&lf);

    // Tab reaches the box; the arrow keys never load from it (keyPressed).
    setWantsKeyboardFocus (true);
    addListener (this);
    // Registers as the loader's display, so that modified-state changes and loads reach
    // updatedPresetModified and showLoadedPreset.
    loader().display = this;

    manager->rescan();
    createSubMenu();
    resetChoice();
}

PresetComponent::~PresetComponent()
{
    // Clears the registration only if it is still this selector's, so that a selector registered
    // later is not unhooked.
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
    menuOpenedAt = Time::getMillisecondCounter();
    menuOpenedFrom = Desktop::getInstance().getMainMouseSource().getScreenPosition();
    ComboBox::showPopup();
}

bool PresetComponent::isAccidentalPick() const
{
    // The unsigned subtraction also gives the right elapsed time when the millisecond counter
    // wraps between opening and picking.
    const auto elapsed = Time::getMillisecondCounter() - menuOpenedAt;
    const auto moved = Desktop::getInstance().getMainMouseSource().getScreenPosition().getDistanceFrom (menuOpenedFrom);
    // A zero menuOpenedAt means the menu was never opened by showPopup, so nothing counts as
    // accidental. Otherwise a pick counts only when it comes within the time limit and the pointer
    // has moved at most 4 pixels.
    return menuOpenedAt != 0 && elapsed < (uint32) accidentalPickMilliseconds && moved <= 4.0f;
}

bool PresetComponent::keyPressed (const KeyPress& key)
{
    if (key == KeyPress::returnKey || key == KeyPress::spaceKey)
    {
        showPopup();
        return true;
    }

    // Other keys, the arrows included, go on to the parent.
    return false;
}

void PresetComponent::setHint (const String& hintText)
{
    hint = hintText;
    // The help text is rebuilt at once with the current modified state, since it carries the hint.
    showTitle (loader().presetModified.load());
}

void PresetComponent::resized()
{
    ComboBox::resized();
    // A new width can change how much of the title fits, so the text is shortened again.
    showTitle (loader().presetModified.load());
}

void PresetComponent::refresh()
{
    manager->rescan();
    createSubMenu();
    resetChoice();
}

void PresetComponent::createSubMenu()
{
    // The root menu is cleared and rebuilt each time, so the listing matches the last rescan.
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

    // Both listing calls share usedNames, so the factory names listed first are known when the
    // user presets are added.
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
    // An empty title means nothing is loaded, as after New.
    loadedTitle = title.isNotEmpty() ? title : String ("*New");

    // Between choices the box holds no item: choosing any, the loaded one
    // included, is reported as a change.
    setSelectedId (cleared, dontSendNotification);
    showTitle (loader().presetModified.load());
}

void PresetComponent::updatedPresetModified (bool modified)
{
    showTitle (modified);
}

void PresetComponent::showTitle (bool modified)
{
    // The text as the box's label draws it: in its font, inside its border.
    const auto marker = String (modified ? "*" : " ");
    auto width = (float) getWidth();
    auto font = getLookAndFeel().getComboBoxFont (*this);

    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<Label*> (child))
        {
            // The label's inner width and font are used when a label child exists. Otherwise the
            // whole component width and the look and feel's combo box font are used.
            width = (float) (textLabel->getWidth() - textLabel->getBorderSize().getLeftAndRight());
            font = textLabel->getFont();
        }

    const auto whole = loadedTitle + marker;
    // The marker's width is kept free first, so only the title is shortened and the "*" always
    // shows. With no width yet (zero before layout), the full text is set.
    const auto shown = width > 0 ? shortenedInTheMiddle (loadedTitle, font, width - font.getStringWidthFloat (marker)) + marker : whole;
    setText (shown, dontSendNotification);
    // The trailing space of an unmodified title is trimmed before quoting. For example, a
    // shortened "Bass/Deep " gives the help text "\"Bass/Deep\": " followed by the hint.
    setHelpText (shown != whole ? quoted (whole.trimEnd()) + ": " + hint : hint);
}

void PresetComponent::showLoadedPreset()
{
    resetChoice();
}

void PresetComponent::comboBoxChanged (ComboBox*)
{
    if (isAccidentalPick())
    {
        resetChoice();
        return;
    }

    choose (getSelectedId());
}

void PresetComponent::choose (int id)
{
    // The cleared placeholder and 0 (no selection) are not menu items and do nothing.
    if (id == cleared || id == 0)
        return;

    // Whatever the user does next replaces the last message.
    report ({});

    switch (id)
    {
        // Returns at once because triggerSave already ends with resetChoice.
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
            // Ids below firstPresetId that match no command are ignored.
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
    // A failed id seen again ends the walk, so the loop stops even if idAfter cycles without
    // reaching start.
    std::set<int> failed;
    String firstFailure;

    // With presets 10, 11 and 12, start 10 and direction +1, 11 is tried first. If it fails, 12 is
    // tried. If every one fails, the walk ends on reaching 10 again. A return of -1 ends it at
    // once.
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
    // Only the first failure is shown, even when a later preset loaded. An empty firstFailure
    // clears the message.
    report (firstFailure);
}

void PresetComponent::loadRandomPreset()
{
    report ({});
    manager->rescan();
    const auto loaded = manager->loadRandomPreset();
    resetChoice();
    // A successful load has an empty error message, which clears any earlier message.
    report (loaded.getErrorMessage());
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

        // After a failed overwrite the user is offered Save As, so the changes are not lost.
        report (couldNot ("save", titleOf (target), whyNotWritable (target)));
    }

    launchSaveAs();
    // The dialog is asynchronous, so this runs while it is still open and shows the loaded title
    // meanwhile.
    resetChoice();
}

//==============================================================================
void PresetComponent::launch (FileDialog& dialog, int browserFlags, std::function<void (const File&)> callback)
{
    // A second launch while a dialog is open would destroy the running one.
    if (dialogOpen)
        return;

    // A presets folder removed meanwhile is made again, so that the dialog
    // starts there and what is saved there is listed.
    manager->getPresetsFolder().createDirectory();

    dialogOpen = true;
    openFileDialog = &dialog;
    // The SafePointer lets the callback do nothing if the selector is destroyed before the dialog
    // answers.
    SafePointer<PresetComponent> self (this);

    dialog.launch (browserFlags, [self, callback] (const File& chosen) {
        if (self == nullptr)
            return;

        // The flags are cleared before the callback, so a callback such as packSourceChosen can
        // launch the next dialog.
        self->dialogOpen = false;
        self->openFileDialog = nullptr;
        callback (chosen);
    });
}

Component* PresetComponent::openDialogWindow() const
{
    // With no file dialog open, the question dialog's window is returned.
    return openFileDialog != nullptr ? openFileDialog->window() : question.window();
}

void PresetComponent::launchSaveAs()
{
    launch (saveDialog, FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles | FileBrowserComponent::warnAboutOverwriting,
            [this] (const File& file) { saveAsChosen (file); });
}

void PresetComponent::launchOpen()
{
    launch (openDialog, FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles,
            [this] (const File& file) { openChosen (file); });
}

void PresetComponent::launchCreatePresetPack()
{
    launch (packSourceDialog, FileBrowserComponent::openMode | FileBrowserComponent::canSelectDirectories,
            [this] (const File& folder) { packSourceChosen (folder); });
}

void PresetComponent::launchUnpackPresetPack()
{
    launch (unpackDialog, FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles,
            [this] (const File& archive) { unpackChosen (archive); });
}

void PresetComponent::saveAsChosen (const File& file)
{
    // An empty file means the dialog was cancelled. The listing is only refreshed.
    if (file == File())
    {
        refresh();
        return;
    }

    // The dialog adds no suffix, and a file without it is never listed. The
    // dialog asked before replacing the name as typed, not the completed
    // one: that is asked here.
    const auto target = manager->hasPresetSuffix (file) ? file : File (file.getFullPathName() + manager->fileExtension);

    // The question is asked only when the suffix was added and that completed file exists. With no
    // confirmReplace set, the file is overwritten without asking.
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
    // The dialog lists only folders that exist: a missing one comes from a
    // "/" typed in the name, which is refused, not made into folders. The
    // presets folder itself is made again when it was removed.
    if (file.getParentDirectory() == manager->getPresetsFolder())
        manager->getPresetsFolder().createDirectory();

    if (! file.getParentDirectory().isDirectory())
    {
        auto existing = file.getParentDirectory();
        // Walks up to the nearest folder that exists. The root, its own parent, ends the walk.
        while (! existing.isDirectory() && existing != existing.getParentDirectory())
            existing = existing.getParentDirectory();

        // With the presets folder existing and "a/b" typed, typed becomes "a/b" plus the suffix,
        // and the suffix is then dropped to show "a/b".
        auto typed = file.getRelativePathFrom (existing);

        if (manager->hasPresetSuffix (file))
            typed = typed.dropLastCharacters (manager->fileExtension.length());

        report (couldNot ("save", typed, "a name cannot hold " + quoted ("/")));
        refresh();
        return;
    }

    // Saved first; only a file that now holds the state is adopted. A file
    // made for this save goes again when the save fails.
    const auto created = ! file.exists();

    // A directory of that name cannot hold a preset. A new file is created before saving so that
    // the save has a file to replace.
    if (file.isDirectory() || (created && ! createFile (file, 1, 0)))
    {
        report (couldNot ("save", titleOf (file), whyNotWritable (file)));
        refresh();
        return;
    }

    if (loader().savePresetState (file))
    {
        // The library takes the file as loaded only after the state is written to it.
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

        // Reading is capped at maxPresetFileBytes. The manager adopts the file only when the bytes
        // load as a preset state.
        if (const auto read = readWholeFile (file, bytes, PresetManager::maxPresetFileBytes); read.failed())
            report (couldNot ("load", titleOf (file), read.getErrorMessage()));
        else if (! loader().loadPresetState (bytes))
            report (couldNot ("load", titleOf (file), "not a preset file"));
        else
            manager->adoptFile (file);
    }

    // Runs on cancel too, so the listing and title are always current.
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

    // Held until the target dialog answers, since its callback receives only the target file.
    packSource = folder;
    launch (packTargetDialog,
            FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles | FileBrowserComponent::warnAboutOverwriting,
            [this] (const File& file) { packTargetChosen (file); });
}

void PresetComponent::packTargetChosen (const File& file)
{
    // Taken and cleared at once, so a cancelled target leaves no stale source for the next pack.
    const auto source = std::exchange (packSource, File());

    if (file == File())
        return;

    const auto entries = manager->packEntriesOf (source);
    // Each entry is passed through cleanPresetFile before packing. An empty optional means the
    // source folder vanished after it was chosen.
    const auto made = entries.has_value() ? preset_packs::createPack (
                          *entries, file, manager->packExtension, [this] (MemoryBlock& bytes) { return loader().cleanPresetFile (bytes); })
                                          : Result::fail ("the folder is gone");

    if (made.failed())
        report (couldNot ("pack", source.getFileName(), made.getErrorMessage()));
    else
        report ("Created the pack " + quoted (file.getFileNameWithoutExtension()) + ".");
}

void PresetComponent::unpackChosen (const File& archive)
{
    if (archive != File())
    {
        File imported;
        const auto unpacked = preset_packs::importPack (
            archive, manager->getPresetsFolder(), manager->fileExtension,
            [this] (MemoryBlock& bytes) { return loader().cleanPresetFile (bytes); }, imported);

        // Refreshed before reporting, so imported presets are already listed when the message
        // appears.
        refresh();

        if (unpacked.failed())
            report (couldNot ("import", archive.getFileNameWithoutExtension(), unpacked.getErrorMessage()));
        else
            report ("Imported " + quoted (archive.getFileNameWithoutExtension()) + " into the folder " + quoted (imported.getFileName())
                    + ".");

        return;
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
    // Each button is at most half the width and half the height wide. For example, w = 100 and h =
    // 30 give two 15-wide buttons at x = 0 and x = 85.
    const auto side = jmin (w / 2, h / 2);
    const auto left = jmin (w, side);
    const auto right = jmin (w - left, side);
    leftButton.setBounds (Rectangle<float> (0, 0, left, h).toNearestInt());
    rightButton.setBounds (Rectangle<float> (w - right, 0, right, h).toNearestInt());
}

void PresetScroller::buttonClicked (Button* button)
{
    // Any button other than the left one steps forward.
    presetComponent->stepPreset (button == &leftButton ? -1 : 1);
}

} // namespace juce::vorn_gui
