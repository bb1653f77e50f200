/*
 * Draws text editors, popup menus, combo boxes, linear and rotary sliders and tab buttons, using
 * four colours and three fonts fixed at construction. The primary colour fills highlights, thumbs
 * and the front tab. The secondary colour draws outlines and tracks, the background colour fills
 * areas, and the counter-background colour is used for text, separators and borders. Slider
 * colours pass through dimmedWhenDisabled, which fades them when the slider or any of its
 * ancestors is disabled. drawTabButton paints tabs with the shape from createTabButtonShape, while
 * the other tab hooks draw nothing and the extras button is a black placeholder.
 */
namespace juce::vorn_gui
{

// The extras button is solid black whatever its hover or pressed state.
void LookAndFeel::ExtrasButtonPlaceholder::paintButton (Graphics& g, bool, bool)
{
    g.fillAll (Colours::black);
}

LookAndFeel::LookAndFeel (Colour primary, Colour secondary, Colour background, Colour counterBackground, const Font& main,
                          const Font& title, const Font& subtitle)
    : primaryColour (primary), secondaryColour (secondary), backgroundColour (background), counterBackgroundColour (counterBackground),
      mainFont (main), titleFont (title), subtitleFont (subtitle)
{
}

Colour LookAndFeel::dimmedWhenDisabled (Colour colour, const Component& component)
{
    // The walk goes all the way up, so a single disabled ancestor is enough. The alpha is
    // multiplied, so a colour that is already translucent becomes fainter still.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return colour.withMultipliedAlpha (disabledAlpha);

    return colour;
}

//==============================================================================
void LookAndFeel::fillTextEditorBackground (Graphics& g, int, int, TextEditor&)
{
    g.fillAll (backgroundColour);
}

void LookAndFeel::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor&)
{
    g.setColour (secondaryColour);
    // Graphics::drawRect keeps the line inside the rectangle, so this 1 px outline stays within
    // the editor.
    g.drawRect (Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (backgroundColour);
    g.setColour (counterBackgroundColour);
    g.drawRect (Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 2.0f);
}

void LookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool,
                                     bool hasSubMenu, const String& text, const String&, const Drawable*, const Colour*)
{
    // A separator is a bar that fills its whole row, not a thin line.
    if (isSeparator)
    {
        g.setColour (counterBackgroundColour);
        g.fillRect (area);
        return;
    }

    // Inactive items are drawn like plain ones: never greyed, never lit. A
    // lit item keeps its light text on violet, where the grey of the
    // background would be hard to read.
    if (isActive && isHighlighted)
    {
        g.setColour (primaryColour);
        g.fillRect (area);
    }

    g.setColour (counterBackgroundColour);
    const auto width = (float) area.getWidth(), height = (float) area.getHeight();
    const auto x = (float) area.getX(), y = (float) area.getY();

    if (hasSubMenu)
    {
        // The arrow's base has length side, stands vertically and is centred on the row. It points
        // right with its tip 8 px from the right edge and has a depth of side × _sqrt_3_ovr_2. For
        // a 22 px row, side is 12.
        const auto side = height * 6.0f / 11.0f;
        const auto tipX = x + width - 8.0f;
        Path arrow;
        arrow.addTriangle (tipX, y + height / 2, tipX - side * _sqrt_3_ovr_2, y + height / 2 - side / 2, tipX - side * _sqrt_3_ovr_2,
                           y + height / 2 + side / 2);
        g.fillPath (arrow);
    }

    // The text keeps clear of the menu's left edge and border.
    g.setFont (mainFont);
    // The text starts menuItemTextIndent in, with 4 px kept at the top, the bottom and the right.
    // It stays on one line at a horizontal scale of 1, so it is never squeezed.
    g.drawFittedText (text, area.getX() + menuItemTextIndent, area.getY() + 4, jmax (0, area.getWidth() - menuItemTextIndent - 4),
                      jmax (0, area.getHeight() - 8), Justification::centredLeft, 1, 1.0f);
}

void LookAndFeel::drawPopupMenuSectionHeader (Graphics& g, const Rectangle<int>& area, const String& sectionName)
{
    g.setColour (counterBackgroundColour);
    g.setFont (mainFont);
    g.drawFittedText (sectionName, area, Justification::centred, 1);
}

Font LookAndFeel::getPopupMenuFont()
{
    return mainFont;
}

void LookAndFeel::getIdealPopupMenuItemSize (const String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                             int& idealHeight)
{
    if (isSeparator)
    {
        LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
        return;
    }

    // Sized with the font the item is drawn in, not one shrunk to the item
    // height: the text sits in by its indent, and a sub-menu's arrow takes
    // the right end.
    idealHeight = jmax (standardMenuItemHeight, roundToInt (mainFont.getHeight()) + 8);
    // Room the size of idealHeight is added for the arrow even on items without a sub-menu. For a
    // 20 px standard height, a 16 px font and 80 px of text, the height is max(20, 24) = 24 and
    // the width is 80 + menuItemTextIndent + 4 + 24.
    idealWidth = mainFont.getStringWidth (text) + menuItemTextIndent + 4 + idealHeight;
}

//==============================================================================
void LookAndFeel::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox& box)
{
    g.fillAll (backgroundColour);
    g.setColour (secondaryColour);
    g.drawRect (box.getLocalBounds().toFloat(), 2.0f);

    // The arrow points down with its right corner 8 px from the right edge and is centred
    // vertically. For a 22 px box, side is 12, so it spans width − 20 to width − 8.
    const auto side = (float) height * 6.0f / 11.0f;
    const auto triangleHeight = side * _sqrt_3_ovr_2;
    const auto right = (float) width - 8.0f;
    Path arrow;
    arrow.addTriangle (right - side, ((float) height - triangleHeight) / 2, right, ((float) height - triangleHeight) / 2, right - side / 2,
                       ((float) height + triangleHeight) / 2);
    g.fillPath (arrow);
}

Font LookAndFeel::getComboBoxFont (ComboBox&)
{
    return mainFont;
}

void LookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    // The text ends a few pixels before the arrow, and a text too long for
    // the room ends in an ellipsis instead of running into the arrow.
    const auto arrowLeft = box.getWidth() - 8 - roundToInt ((float) box.getHeight() * 6.0f / 11.0f);
    // The arrow's left edge is computed as in drawComboBox, so both stay aligned. For a 120 × 22
    // box, the arrow starts at 100 and the label runs from x 2 to 94.
    label.setBounds (2, 1, jmax (0, arrowLeft - 6), jmax (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
    label.setMinimumHorizontalScale (1.0f);
}

//==============================================================================
void LookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                    Slider::SliderStyle style, Slider& slider)
{
    // The thumb colour also frames the whole slider area given.
    const auto thumb = dimmedWhenDisabled (primaryColour, slider);
    g.setColour (thumb);
    g.drawRect (Rectangle<float> ((float) x, (float) y, (float) width, (float) height), 2.0f);

    const auto track = dimmedWhenDisabled (secondaryColour, slider);

    // Styles other than these two linear ones get only the frame.
    if (style == Slider::LinearHorizontal)
        drawHorizontalSliderBody (g, sliderPos, (float) slider.getWidth(), (float) height, thumb, track);
    else if (style == Slider::LinearVertical)
        drawVerticalSliderBody (g, sliderPos, (float) width, (float) slider.getHeight(), thumb, track);
}

// The thumb's right edge sits at the slider position, and the track runs
// from the component's left edge to the thumb; a thumb near the left end is
// cut off by the edge.
void LookAndFeel::drawHorizontalSliderBody (Graphics& g, float sliderPos, float, float height, Colour thumb, Colour track)
{
    // A 20 px high slider gives a thumb about 12.4 px wide.
    const auto thumbWidth = height / 1.618034f;
    g.setColour (thumb);
    g.fillRect (Rectangle<float> (sliderPos - thumbWidth, 0.0f, thumbWidth, height));

    // When the thumb reaches the left edge there is no track. At sliderPos 10 with a 12.4 px
    // thumb, none is drawn.
    if (sliderPos - thumbWidth > 0.0f)
    {
        g.setColour (track);
        g.fillRect (Rectangle<float> (0.0f, 0.0f, sliderPos - thumbWidth, height));
    }
}

// The mirror of the horizontal body: the thumb's top edge sits at the
// slider position, and the track runs from the thumb to the bottom edge.
void LookAndFeel::drawVerticalSliderBody (Graphics& g, float sliderPos, float width, float componentHeight, Colour thumb, Colour track)
{
    const auto thumbHeight = width / 1.618034f;
    g.setColour (thumb);
    g.fillRect (Rectangle<float> (0.0f, sliderPos, width, thumbHeight));

    // The track fills from the thumb's bottom edge to the component's bottom and is left out once
    // the thumb touches the bottom.
    if (componentHeight - (sliderPos + thumbHeight) > 0.0f)
    {
        g.setColour (track);
        g.fillRect (Rectangle<float> (0.0f, sliderPos + thumbHeight, width, componentHeight - (sliderPos + thumbHeight)));
    }
}

void LookAndFeel::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                                    float rotaryEndAngle, Slider& slider)
{
    // The knob sits in the top-left square of the area.
    const auto radius = (float) jmin (width, height) * 0.5f;
    // In a non-square area the knob hugs the left or top side. A 100 × 60 area gives radius 30 and
    // a centre at (x + 30, y + 30).
    const auto centre = Point<float> ((float) x + radius, (float) y + radius);
    // The disc is inset 6 px on each side, so radius 30 gives a 48 px disc. The clamp at zero
    // covers areas under 12 px.
    const auto diameter = jmax (0.0f, 2.0f * radius - 12.0f);
    const Rectangle<float> disc ((float) x + 6.0f, (float) y + 6.0f, diameter, diameter);

    g.setColour (dimmedWhenDisabled (primaryColour, slider));
    g.fillEllipse (disc);
    g.setColour (dimmedWhenDisabled (secondaryColour, slider));
    g.drawEllipse (disc, 3.0f);

    // The pointer's tip reaches the full radius, beyond the disc.
    Path pointer;
    // The triangle is built around the origin and points up, with its tip at −radius and its base
    // at −radius / 5.2. For radius 30, the tip is 30 px above the centre and the base is about 5.8
    // px above it and 19.4 px wide.
    pointer.addTriangle (0.0f, -radius, -radius / 3.1f, -radius / 5.2f, radius / 3.1f, -radius / 5.2f);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // Rotating before translating turns the pointer about the knob's centre and not about the
    // component's origin.
    pointer.applyTransform (AffineTransform::rotation (angle).translated (centre));
    // The pointer is not dimmed when the slider is disabled.
    g.setColour (backgroundColour);
    g.fillPath (pointer);
}

//==============================================================================
int LookAndFeel::getTabButtonSpaceAroundImage()
{
    // No space around images and no overlap between tabs.
    return 0;
}
int LookAndFeel::getTabButtonOverlap (int)
{
    return 0;
}

int LookAndFeel::getTabButtonBestWidth (TabBarButton& button, int)
{
    // The text is trimmed and counted as at least 28 px, then 12 px are added: a 20 px "Mix" gives
    // 40.
    return 12 + jmax (28, mainFont.getStringWidth (button.getButtonText().trim()));
}

Rectangle<int> LookAndFeel::getTabButtonExtraComponentBounds (const TabBarButton&, Rectangle<int>&, Component&)
{
    // Empty bounds leave no room for extra components on a tab.
    return {};
}

void LookAndFeel::createTabButtonShape (TabBarButton& button, Path& path, bool, bool)
{
    path.clear();
    const auto area = button.getActiveArea().toFloat();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto index = button.getIndex();
    const auto count = button.getTabbedButtonBar().getNumTabs();

    // Only the outer top corner of the first and of the last tab is rounded.
    if (index == 0)
    {
        // An open path down the left and across the top has only the top-left corner between two
        // segments, so only that corner is rounded; the right side and the bottom are added
        // afterwards unrounded. With one tab, this branch wins.
        Path open;
        open.startNewSubPath (x, y + h);
        open.lineTo (x, y);
        open.lineTo (x + w, y);
        path = open.createPathWithRoundedCorners (8.0f);
        path.lineTo (x + w, y + h);
        path.closeSubPath();
    }
    else if (index == count - 1)
    {
        // This mirrors the first tab: top and right side, with only the top-right corner rounded.
        Path open;
        open.startNewSubPath (x, y);
        open.lineTo (x + w, y);
        open.lineTo (x + w, y + h);
        path = open.createPathWithRoundedCorners (8.0f);
        path.lineTo (x, y + h);
        path.closeSubPath();
    }
    else
    {
        path.addRectangle (area);
    }
}

void LookAndFeel::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    Path shape;
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);
    auto textColour = counterBackgroundColour;

    if (button.isFrontTab())
    {
        g.setColour (primaryColour);
        g.fillPath (shape);
        textColour = backgroundColour;
    }
    else
    {
        g.setColour (isMouseOver || isMouseDown ? primaryColour : secondaryColour);
        // The stroke is centred on the path, so half its 3 px falls outside the tab's active area.
        g.strokePath (shape, PathStrokeType (3.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }

    g.setColour (textColour);
    g.setFont (mainFont);
    // The text is clipped with an ellipsis when it is too long, in the background colour on the
    // front tab and the counter-background colour elsewhere.
    g.drawText (button.getButtonText(), button.getTextArea(), Justification::centred, true);
}

Font LookAndFeel::getTabButtonFont (TabBarButton&, float)
{
    // The default font is returned because drawTabButton sets mainFont itself.
    return {};
}
// These hooks draw nothing, so the bar has no background or strip behind the front tab, and all
// tab painting happens in drawTabButton.
void LookAndFeel::drawTabButtonText (TabBarButton&, Graphics&, bool, bool) {}
void LookAndFeel::drawTabbedButtonBarBackground (TabbedButtonBar&, Graphics&) {}
void LookAndFeel::drawTabAreaBehindFrontButton (TabbedButtonBar&, Graphics&, int, int) {}
void LookAndFeel::fillTabButtonShape (TabBarButton&, Graphics&, const Path&, bool, bool) {}

Button* LookAndFeel::createTabBarExtrasButton()
{
    // Each call makes a new button that the caller owns.
    return new ExtrasButtonPlaceholder();
}

} // namespace juce::vorn_gui
