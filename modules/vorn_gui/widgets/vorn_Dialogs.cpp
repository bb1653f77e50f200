/*
 * Dialogs drawn in the plug-in's palette. DialogLookAndFeel maps the palette onto the framework's
 * stock look. FileDialog owns a browser and the box that shows it, opens the box modally without
 * waiting, and passes the selected file to the stored callback once through the modal callback.
 * QuestionDialog owns an alert whose two buttons answer yes or no.
 */
namespace juce::vorn_gui
{

DialogLookAndFeel::DialogLookAndFeel (const vorn_gui::LookAndFeel& palette)
{
    // This darker shade sets fields, lists and buttons apart from the window background.
    const auto field = palette.backgroundColour.darker (0.35f);
    // The nine colours follow LookAndFeel_V4::ColourScheme's order: window background, widget
    // background, menu background, outline, default text, default fill, highlighted text,
    // highlighted fill, menu text.
    setColourScheme (ColourScheme (palette.backgroundColour, field, palette.backgroundColour, palette.secondaryColour,
                                   palette.counterBackgroundColour, palette.primaryColour, palette.counterBackgroundColour,
                                   palette.primaryColour, palette.counterBackgroundColour));
    setColour (AlertWindow::backgroundColourId, palette.backgroundColour);
    setColour (AlertWindow::textColourId, palette.counterBackgroundColour);
    setColour (AlertWindow::outlineColourId, palette.secondaryColour);
    setColour (ResizableWindow::backgroundColourId, palette.backgroundColour);
    setColour (TextButton::buttonColourId, field);
    setColour (TextEditor::backgroundColourId, field);
    setColour (TextEditor::outlineColourId, palette.secondaryColour);
    setColour (TextEditor::focusedOutlineColourId, palette.primaryColour);
    setColour (ListBox::backgroundColourId, field);
    setColour (DirectoryContentsDisplayComponent::highlightColourId, palette.primaryColour);
    setColour (DirectoryContentsDisplayComponent::textColourId, palette.counterBackgroundColour);
    setColour (DirectoryContentsDisplayComponent::highlightedTextColourId, palette.counterBackgroundColour);
    setColour (ComboBox::backgroundColourId, field);
    setColour (ComboBox::outlineColourId, palette.secondaryColour);
    setColour (PopupMenu::backgroundColourId, palette.backgroundColour);
    setColour (PopupMenu::highlightedBackgroundColourId, palette.primaryColour);
}

//==============================================================================
FileDialog::FileDialog (const vorn_gui::LookAndFeel& palette, const String& dialogTitle, const File& folder, const String& wildcard)
    : title (dialogTitle), lookAndFeel (palette), startFolder (folder), filter (wildcard, "*", dialogTitle)
{
}

FileDialog::~FileDialog()
{
    // The callback is cleared first, so tearing the box down cannot report a choice. The box goes
    // before the browser it shows.
    onChosen = nullptr;
    box.reset();
    browser.reset();
}

void FileDialog::launch (int browserFlags, std::function<void (const File&)> callback)
{
    // Any open dialog is closed before the new one, keeping to one at a time.
    box.reset();
    onChosen = std::move (callback);

    browser = std::make_unique<FileBrowserComponent> (browserFlags, startFolder, &filter, nullptr);
    const auto saving = (browserFlags & FileBrowserComponent::saveMode) != 0;
    box = std::make_unique<DialogBox> (title, String(), *browser, saving, lookAndFeel.findColour (ResizableWindow::backgroundColourId));
    box->setLookAndFeel (&lookAndFeel);
    box->centreWithDefaultSize (nullptr);
    box->setVisible (true);
    // The box is not deleted when dismissed: the unique_ptr keeps owning it, and finished only
    // hides it.
    box->enterModalState (true, ModalCallbackFunction::create ([this] (int result) { finished (result); }), false);

    // Where a name is to be typed, the keyboard is there.
    if (saving)
        for (auto* child : browser->getChildren())
            if (auto* nameField = dynamic_cast<TextEditor*> (child); nameField != nullptr && nameField->isShowing())
                grabKeyboardFocusSoon (*nameField);
}

void FileDialog::finished (int result)
{
    // A result of 0 (cancelled) gives an empty File. The file is read before the box is hidden.
    const auto chosen = result != 0 && browser != nullptr ? browser->getSelectedFile (0) : File();

    if (box != nullptr)
        box->setVisible (false);

    // The callback is taken out before it runs. Each result then calls it at most once, and a
    // callback that launches the dialog again keeps its new callback.
    if (auto callback = std::exchange (onChosen, nullptr))
        callback (chosen);
}

//==============================================================================
QuestionDialog::~QuestionDialog()
{
    alert.reset();
}

void QuestionDialog::ask (const String& dialogTitle, const String& question, const String& yesButton, const String& noButton,
                          Component* associatedComponent, std::function<void (bool)> answer)
{
    alert = std::make_unique<AlertWindow> (dialogTitle, question, MessageBoxIconType::NoIcon,
                                           associatedComponent); // the stock icon is off-palette
    alert->setLookAndFeel (&lookAndFeel);
    // Return answers yes and Escape answers no; only button result 1 counts as yes.
    alert->addButton (yesButton, 1, KeyPress (KeyPress::returnKey));
    alert->addButton (noButton, 0, KeyPress (KeyPress::escapeKey));
    // The lambda holds its own copy of answer and does not capture this.
    alert->enterModalState (true, ModalCallbackFunction::create ([answer] (int button) { answer (button == 1); }), false);
}

} // namespace juce::vorn_gui
