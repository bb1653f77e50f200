/*
 * Link widgets for the editor, all built on HyperlinkButton. HyperlinkLabel fixes font, colour and
 * placement, and can veto opening through `beforeOpening`. NotificationLabel keeps the stored
 * notice (text, address, hint, `hasNotice`) apart from the timed `message`. While `message` is
 * non-empty it is shown, fitted to `lineWidth`. When it empties, by the timer or by the caller,
 * `showNotice` rebuilds the notice from the stored fields. HyperlinkLabelRow places its links
 * right to left. TitleLabels puts a title and a trimmed subtitle side by side.
 */
namespace juce::vorn_gui
{

HyperlinkLabel::HyperlinkLabel (const String& linkText, const URL& address, const Font& linkFont, Colour colour, Justification placement)
    : HyperlinkButton (linkText, address)
{
    // The framework's setFont resets the justification, so it comes first.
    setFont (linkFont, false, placement);
    setColour (HyperlinkButton::textColourId, colour);
    setJustificationType (placement);
}

void HyperlinkLabel::clicked()
{
    // With no hook the address opens at once; with one, only when it returns true, so the hook can
    // cancel.
    if (beforeOpening == nullptr || beforeOpening())
        HyperlinkButton::clicked();
}

//==============================================================================
NotificationLabel::NotificationLabel (LookAndFeel& lf)
    : HyperlinkLabel ({}, URL(), lf.mainFont, lf.counterBackgroundColour, Justification::topLeft), lookAndFeel (lf)
{
    // The label starts with no hint, no Tab stop and hidden, and stays so until `setNotice` or
    // `showMessage` fills it.
    setHelpText ({});
    setWantsKeyboardFocus (false);
    setVisible (false);
}

void NotificationLabel::setLinkIfSafe (const URL& address)
{
    const auto link = address.toString (true);
    setURL (link.startsWithIgnoreCase ("https://") && URL::isProbablyAWebsiteURL (link) ? address : URL());
}

void NotificationLabel::setNotice (const String& text, const URL& address, const String& hint)
{
    noticeText = text;
    noticeAddress = address;
    noticeHint = hint;
    hasNotice = true;

    // While a message is up, the notice is only stored. `showNotice` brings it back once the
    // message is cleared or its timer fires.
    if (message.isEmpty())
        showNotice();
}

void NotificationLabel::showNotice()
{
    // The stored address goes through the https check again on every showing. Going back to one
    // line may fire `onLinesChanged`.
    setLinkIfSafe (noticeAddress);
    setButtonText (noticeText);
    setHelpText (noticeHint);
    setLinesShown (1);

    // Without a notice ever set, visibility is left as it was, with empty text.
    if (hasNotice)
        setVisible (true);

    // An empty line is no stop for Tab.
    setWantsKeyboardFocus (noticeText.isNotEmpty());
    repaint();
}

void NotificationLabel::showMessage (const String& newMessage)
{
    message = newMessage;

    if (message.isEmpty())
    {
        // Stops any pending timeout, since `timerCallback` would otherwise clear a later message
        // early.
        stopTimer();
        showNotice();
        return;
    }

    // Only the shown link is cleared; `noticeAddress` stays for when the notice returns.
    setURL (URL());
    showFittedMessage();
    setVisible (true);
    repaint();
    // Restarting the timer gives each new message the full `messageMilliseconds` from now.
    startTimer (messageMilliseconds);
}

void NotificationLabel::showFittedMessage()
{
    // A width of 0 means the owner gave none, so the label's current width is used.
    const auto width = lineWidth > 0.0f ? lineWidth : (float) getWidth();
    const auto shown = fittedMessage (message, lookAndFeel.mainFont, width, 2);

    setButtonText (shown);
    setWantsKeyboardFocus (true);
    // The hint carries the full message only when the shown text was shortened.
    setHelpText (shown != message ? message : String());
    // Two lines are claimed only when the fitted text needs more than one at this width.
    setLinesShown (linesNeeded (shown, lookAndFeel.mainFont, width) > 1 ? 2 : 1);
}

void NotificationLabel::setLineWidth (float width)
{
    // `std::exchange` returns the old width, so refitting happens only on a real change while a
    // message is up. Setting 200 when it is already 200 does nothing.
    if (std::exchange (lineWidth, width) != width && message.isNotEmpty())
        showFittedMessage();
}

void NotificationLabel::setLinesShown (int lines)
{
    // `onLinesChanged` fires only on a change, so repeated one-line notices don't call the owner
    // each time.
    if (std::exchange (linesShown, lines) != lines && onLinesChanged != nullptr)
        onLinesChanged();
}

void NotificationLabel::paintButton (Graphics& g, bool isHighlighted, bool isDown)
{
    if (linesShown == 1)
    {
        HyperlinkButton::paintButton (g, isHighlighted, isDown);
        return;
    }

    // Two lines cover what lies behind them.
    g.fillAll (lookAndFeel.backgroundColour);
    g.setColour (lookAndFeel.counterBackgroundColour);
    g.setFont (lookAndFeel.mainFont);
    // This draws at most two lines, anchored bottom-left, with a minimum horizontal scale of 1.0,
    // so the text is never squeezed.
    g.drawFittedText (getButtonText(), getLocalBounds(), Justification::bottomLeft, 2, 1.0f);
}

//==============================================================================
const String HyperlinkLabelRow::separatorText (" // ");

// Extra texts or addresses are ignored: 3 texts with 2 addresses make 2 links.
HyperlinkLabelRow::HyperlinkLabelRow (LookAndFeel& lf, const StringArray& texts, const Array<URL>& addresses)
    : numLinks (jmin (texts.size(), addresses.size()))
{
    for (int i = 0; i < numLinks; ++i)
    {
        auto* link =
            links.add (new HyperlinkLabel (texts[i], addresses[i], lf.mainFont, lf.counterBackgroundColour, Justification::bottomLeft));
        addAndMakeVisible (link);
    }
}

void HyperlinkLabelRow::resized()
{
    // Layout starts at the right edge. Each link is placed just left of the one after it, so the
    // last link sits flush right. A row too narrow pushes x below 0, and the first links then
    // start left of the component.
    auto x = getWidth();

    for (int j = numLinks - 1; j >= 0; --j)
    {
        auto* link = links[j];
        auto text = link->getButtonText();

        // Each link after the first carries the separator exactly once, however
        // often the row is laid out.
        if (j > 0 && ! text.startsWith (separatorText))
            link->setButtonText (separatorText + text);
        else if (j == 0 && text.startsWith (separatorText))
            link->setButtonText (text.trimCharactersAtStart (separatorText));

        // Width is measured after the separator change, so the separator's own width is counted.
        link->changeWidthToFitText();
        x -= link->getWidth();
        link->setBounds (x, 0, link->getWidth(), getHeight());
    }
}

//==============================================================================
TitleLabels::TitleLabels (LookAndFeel& lf, const String& titleText, const URL& titleAddress, const String& subtitleText,
                          const URL& subtitleAddress)
    : title (titleText, titleAddress, lf.titleFont, lf.primaryColour, Justification::centredLeft),
      subtitle (readableSubtitle (subtitleText), subtitleAddress, lf.subtitleFont, lf.secondaryColour, Justification::centredLeft)
{
    addAndMakeVisible (title);
    addAndMakeVisible (subtitle);
}

String TitleLabels::readableSubtitle (const String& text)
{
    return text.replaceCharacter ('_', ' ').replaceCharacter ('-', '.');
}

void TitleLabels::resized()
{
    title.changeWidthToFitText();
    subtitle.changeWidthToFitText();

    // The title is clipped to the component's width. The subtitle starts at its end and is kept 30
    // pixels short of the right edge, never below 0 wide. For example, width 300, title 200 and
    // subtitle 120 give a subtitle width of min(70, 120) = 70.
    const auto titleWidth = jmin (getWidth(), title.getWidth());
    title.setBounds (0, 0, titleWidth, getHeight());
    subtitle.setBounds (titleWidth, 0, jmax (0, jmin (getWidth() - titleWidth - 30, subtitle.getWidth())), getHeight());
}

} // namespace juce::vorn_gui
