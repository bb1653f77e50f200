/*
 * Lays out suites on a grid of equal cells, one suite per cell in row order. The constructor turns
 * each known kind code into a suite. Each suite is owned by an array for its kind and also listed
 * with its kind in a flat list. resized asks areasFor for the control and label rectangles of each
 * listed suite by position. paint draws the guide lines in cell units.
 */
namespace juce::vorn_gui
{

// Rows and columns are held to at least 1, so the cell sizes in areasFor and paint never divide by
// zero.
LabeledSuiteGrid::LabeledSuiteGrid (LookAndFeel& lf, const Array<int>& codes, int rows, int columns, Colour lines)
    : numRows (jmax (1, rows)), numColumns (jmax (1, columns)), kindCodes (codes), lineColour (lines)
{
    for (const auto code : kindCodes)
    {
        LabeledSuite* suite = nullptr;

        switch (code)
        {
            // Each per-kind array owns its suites; the flat list only points to them.
            case rotarySlider: suite = rotarySuites.add (new SliderSuite (lf, Slider::RotaryHorizontalVerticalDrag)); break;
            case toggleButton: suite = toggleSuites.add (new ToggleButtonSuite (lf)); break;
            case verticalSlider: suite = verticalSliderSuites.add (new SliderSuite (lf, Slider::LinearVertical)); break;
            case horizontalSlider: suite = horizontalSliderSuites.add (new SliderSuite (lf, Slider::LinearHorizontal)); break;
            case indicatorLight: suite = lightSuites.add (new IndicatorLightSuite (lf)); break;
            // Unknown codes make no suite and take no cell, so later suites move up: the cell
            // follows the position in the flat list, not in kindCodes.
            default: break;
        }

        if (suite != nullptr)
        {
            suites.add ({ suite, code });
            suite->addToParentAndMakeVisible (*this);
        }
    }
}

std::pair<Rectangle<float>, Rectangle<float>> LabeledSuiteGrid::areasFor (int index, int kind) const
{
    const auto cellWidth = (float) getWidth() / (float) numColumns;
    const auto cellHeight = (float) getHeight() / (float) numRows;
    const auto side = jmin (cellWidth, cellHeight);
    // With 3 columns, index 4 is column 1, row 1: at x 100, y 100 when cells are 100 by 100.
    const auto x0 = (float) (index % numColumns) * cellWidth;
    const auto y0 = (float) (index / numColumns) * cellHeight;

    switch (kind)
    {
        case horizontalSlider:
            // A fixed-size slider, with the label filling the rest of the cell's width; a cell
            // narrower than the slider gives the label a negative width, which rounded turns into
            // 0.
            return { { x0, y0, horizontalSliderWidth, horizontalSliderHeight },
                     { x0 + horizontalSliderWidth, y0, cellWidth - horizontalSliderWidth, horizontalSliderHeight } };

        // Standing up: as wide as a horizontal slider is tall, the cell's
        // height, the label beside it.
        case verticalSlider:
            return { { x0, y0, horizontalSliderHeight, cellHeight },
                     { x0 + horizontalSliderHeight, y0, cellWidth - horizontalSliderHeight, cellHeight } };

        case rotarySlider:
        case toggleButton:
        case indicatorLight:
        default:
        {
            // Any kind that is neither rotary nor toggle takes the light's size.
            const auto controlSide = kind == rotarySlider ? rotarySide : kind == toggleButton ? toggleSide : lightSide;
            // Centres the control in the cell's largest square: with a square side of 100 and a
            // control side of 60, the inset is 20.
            const auto inset = (side - controlSide) / 2;
            // The label starts where that square ends and takes the rest of the cell's width.
            return { { x0 + inset, y0 + inset, jmax (controlSide, 0.0f), jmax (controlSide, 0.0f) },
                     { x0 + side, y0, cellWidth - side, side } };
        }
    }
}

void LabeledSuiteGrid::resized()
{
    for (int i = 0; i < suites.size(); ++i)
    {
        const auto [control, label] = areasFor (i, suites[i].kind);
        suites[i].suite->resizeInParent ({ control, label });
    }
}

void LabeledSuiteGrid::paint (Graphics& g)
{
    if (guideLines.isEmpty())
        return;

    const auto cellWidth = (float) getWidth() / (float) numColumns;
    const auto cellHeight = (float) getHeight() / (float) numRows;
    g.setColour (lineColour);

    // Each line lists x, y pairs in cell units: {0, 1, 3, 1} on 100-by-100 cells is a horizontal
    // line at y 100 from x 0 to x 300.
    for (const auto& line : guideLines)
    {
        if (line.isEmpty())
            continue;

        Path path;
        path.startNewSubPath (line[0] * cellWidth, line[1] * cellHeight); // a missing coordinate reads 0

        // A trailing coordinate without its partner is ignored.
        for (int i = 2; i + 1 < line.size(); i += 2)
            path.lineTo (line[i] * cellWidth, line[i + 1] * cellHeight);

        g.strokePath (path, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }
}

} // namespace juce::vorn_gui
