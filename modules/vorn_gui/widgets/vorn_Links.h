#pragma once

namespace juce::vorn_gui
{

/** A text that opens a web address when clicked. */
class HyperlinkLabel : public HyperlinkButton
{
public:
    HyperlinkLabel (const String& linkText, const URL& address, const Font& linkFont, Colour colour, Justification placement);

    /** Runs when the link is followed, before the address opens; the
        address opens only if it returns true. Lets a link point at a file
        that is written when it is first needed. */
    std::function<bool()> beforeOpening;

protected:
    void clicked() override;

private:
    // Declared only so that the overload above hides nothing.
    void clicked (const ModifierKeys&) override { clicked(); }
};

/** The notice line: an online notice, empty and hidden until its owner
    gives it a text, a hint and an address; and, for a few seconds in its
    place, a short message of the plug-in's own (what went wrong with a
    command the user gave). */
class NotificationLabel : public HyperlinkLabel, private Timer
{
public:
    explicit NotificationLabel (LookAndFeel& lf);

    /** Takes an address that came from outside only when it is an https
        address; anything else leaves the notice without a link. */
    void setLinkIfSafe (const URL& address);

    /** Shows the online notice, now or once a message has gone. */
    void setNotice (const String& text, const URL& address, const String& hint);

    /** Shows a message without a link in place of the notice for
        `messageMilliseconds`; an empty one takes the message away at once.
        Either way the notice, if any, comes back afterwards. A message too
        long for one line takes two (`onLinesChanged` lets the owner make
        room), its quoted file name shortened in the middle if even two
        are too few; the hint then holds it whole. */
    void showMessage (const String& message);

    String getMessage() const { return message; }

    /** The message as it is shown. */
    String getShownText() const { return getButtonText(); }

    /** 2 while a message needs two lines, else 1. */
    int getLinesShown() const noexcept { return linesShown; }

    /** Called when the lines shown change. */
    std::function<void()> onLinesChanged;

    /** The width a message is fitted to: the one-line width the owner
        gives, kept while the label covers more. */
    void setLineWidth (float width);

    void paintButton (Graphics& g, bool isHighlighted, bool isDown) override;

    static constexpr int messageMilliseconds = 6000;

private:
    void timerCallback() override { showMessage ({}); }
    void showNotice();
    void setLinesShown (int lines);
    void showFittedMessage();

    LookAndFeel& lookAndFeel;
    float lineWidth = 0.0f;
    int linesShown = 1;
    String message;
    String noticeText, noticeHint;
    URL noticeAddress;
    bool hasNotice = false;
};

/** Links side by side, right-aligned, each after the first set off by
    `separatorText`. */
class HyperlinkLabelRow : public Component
{
public:
    HyperlinkLabelRow (LookAndFeel& lf, const StringArray& texts, const Array<URL>& addresses);

    void resized() override;

    static const String separatorText;

    OwnedArray<HyperlinkLabel> links;
    const int numLinks;
};

/** The title line: a title and a subtitle link side by side. */
class TitleLabels : public Component
{
public:
    TitleLabels (LookAndFeel& lf, const String& titleText, const URL& titleAddress, const String& subtitleText, const URL& subtitleAddress);

    void resized() override;

    /** "release_1-1-3" reads "release 1.1.3". */
    static String readableSubtitle (const String& text);

    HyperlinkLabel title;
    HyperlinkLabel subtitle;
};

} // namespace juce::vorn_gui
