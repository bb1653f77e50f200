#pragma once

namespace juce::vorn_gui
{

/** The framework's own look for dialog windows (file dialogs, questions),
    coloured from the plug-in's palette rather than the stock dark blue. */
class DialogLookAndFeel : public LookAndFeel_V4
{
public:
    explicit DialogLookAndFeel (const vorn_gui::LookAndFeel& palette);
};

/** A file dialog in the palette, one at a time. `launch` opens it without
    waiting; the callback gets the chosen file, or none when cancelled. A
    dialog that saves puts the keyboard into its name field. Closing the
    owner closes the dialog without calling back. */
class FileDialog
{
public:
    FileDialog (const vorn_gui::LookAndFeel& palette, const String& title, const File& startFolder, const String& wildcard);
    ~FileDialog();

    void launch (int browserFlags, std::function<void (const File&)> callback);
    bool isOpen() const noexcept { return box != nullptr && box->isCurrentlyModal(); }

    /** The open dialog's window, for tests; null while closed. */
    Component* window() const noexcept { return box.get(); }

    const String title;

private:
    void finished (int result);

    /** The framework's dialog box, which hands the keyboard straight back
        to the name field when the display gives it to the box. */
    struct DialogBox : FileChooserDialogBox
    {
        using FileChooserDialogBox::FileChooserDialogBox;
        void focusGained (FocusChangeType) override { reclaimKeyboardFocus (*this); }
        void focusOfChildComponentChanged (FocusChangeType) override { reclaimKeyboardFocus (*this); }
    };

    DialogLookAndFeel lookAndFeel;
    const File startFolder;
    WildcardFileFilter filter;
    std::unique_ptr<FileBrowserComponent> browser;
    std::unique_ptr<DialogBox> box;
    std::function<void (const File&)> onChosen;
};

/** Asks a yes-or-no question in the palette without waiting; `answer`
    gets whether the first button was pressed. */
class QuestionDialog
{
public:
    explicit QuestionDialog (const vorn_gui::LookAndFeel& palette) : lookAndFeel (palette) {}
    ~QuestionDialog();

    void ask (const String& title, const String& question, const String& yesButton, const String& noButton, Component* associatedComponent,
              std::function<void (bool yes)> answer);

    Component* window() const noexcept { return alert.get(); }

private:
    DialogLookAndFeel lookAndFeel;
    std::unique_ptr<AlertWindow> alert;
};

} // namespace juce::vorn_gui
