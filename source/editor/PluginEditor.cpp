#include "PluginEditor.h"
#include "EditorTexts.h"
#include "PixelRect.h"
#include "UserGuide.h"
#include "WebPages.h"
#include "WindowSizeHints.h"

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), juce::Thread ("PalimpsesterEditorThread"), processor (p), controls (lookAndFeel),
      titleLabels (lookAndFeel, makerName, web_pages::makerHome(), productSubtitle, web_pages::product()), notificationLabel (lookAndFeel),
      controlBar (lookAndFeel, p.presetManager, web_pages::presetDownloads(), this), tipDisplay (lookAndFeel),
      linkRow (lookAndFeel, { "User Guide", "Get Support" }, { user_guide::address (p.fileServerManager.dataFolder), web_pages::support() })
{
    titleLabels.title.setHelpText (helpText_companyLabel);
    titleLabels.subtitle.setHelpText (helpText_productLabel);
    addAndMakeVisible (titleLabels);
    addAndMakeVisible (notificationLabel);

    controlBar.presetComponent.setHint (helpText_presetsDropdown);
    controlBar.presetComponent.showMessage = [this] (const juce::String& message) { notificationLabel.showMessage (message); };
    notificationLabel.onLinesChanged = [this] { resized(); };

    // A data folder that cannot hold presets is said at once: the preset
    // list would otherwise be empty without a word.
    if (const auto& problem = p.fileServerManager.presetsProblem; problem.isNotEmpty())
        notificationLabel.showMessage ("Presets cannot be saved: " + problem + ".");
    controlBar.presetScroller.leftButton.setHelpText (helpText_scrollLeftButton);
    controlBar.presetScroller.rightButton.setHelpText (helpText_scrollRightButton);
    controlBar.undoButton.setHelpText (helpText_undoButton);
    controlBar.redoButton.setHelpText (helpText_redoButton);
    controlBar.reloadButton.setHelpText (helpText_reloadButton);
    controlBar.newButton.setHelpText (helpText_newButton);
    controlBar.randomPresetButton.setHelpText (helpText_randomPresetButton);
    addAndMakeVisible (controlBar);

    for (int s = 1; s <= PalimpsesterControls::numStages; ++s)
        wireStageLight (s);

    for (const auto& parameter : ModelTree::parameters())
        wireSuite (suiteOf (parameter), parameter);

    addAndMakeVisible (controls);
    addAndMakeVisible (tipDisplay);
    addAndMakeVisible (linkRow);
    linkRow.links[0]->setHelpText (helpText_userGuideLabel);
    linkRow.links[1]->setHelpText (helpText_helpPageLabel);

    // The guide ships inside the plug-in and is written out when first
    // opened, so that it reads offline and matches this version.
    linkRow.links[0]->beforeOpening = [&folder = p.fileServerManager.dataFolder] { return user_guide::writeInto (folder); };

    addKeyListener (this);
    processor.tree.undoManager.addChangeListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    updateHistoryButtons();

    processor.attachEditor (this);
    pushEveryLabel();

    // One size only: hosts and window managers that offer resizing are
    // refused.
    setResizable (false, false);
    setResizeLimits (editorWidth, editorHeight, editorWidth, editorHeight);
    setSize (editorWidth, editorHeight);
    startThread (juce::Thread::Priority::low);
}

PluginEditor::~PluginEditor()
{
    // Detach first, so that no label push reaches a half-destroyed editor;
    // another editor may already have taken the place.
    processor.detachEditor (this);

    stopThread (1000);
    tipDisplay.stopThread (1000);
    removeKeyListener (this);

    if (keyWindow != nullptr)
    {
        keyWindow->removeKeyListener (this);
        keyWindow->removeComponentListener (this);
    }

    juce::Desktop::getInstance().removeFocusChangeListener (this);
    processor.tree.undoManager.removeChangeListener (this);
}

void PluginEditor::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();

    if (window == keyWindow.getComponent())
        return;

    if (keyWindow != nullptr)
    {
        keyWindow->removeKeyListener (this);
        keyWindow->removeComponentListener (this);
    }

    // The editor hears its own keys already when it is the window itself.
    keyWindow = window != this ? window : nullptr;

    if (keyWindow != nullptr)
        keyWindow->addKeyListener (this);

    // The standalone's window is ours to size: one size, as in hosts.
    if (keyWindow != nullptr && processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        keyWindow->addComponentListener (this);
        holdWindowSizeNowAndLater (*keyWindow);
    }
}

void PluginEditor::componentMovedOrResized (juce::Component& window, bool, bool)
{
    holdWindowSizeNowAndLater (window);
}

void PluginEditor::componentVisibilityChanged (juce::Component& window)
{
    holdWindowSizeNowAndLater (window);
}

void PluginEditor::holdWindowSizeNowAndLater (juce::Component& window)
{
    // Again a moment later: the framework's own hints travel on its own
    // connection to the display, which it sends when its loop comes round,
    // after ours.
    holdWindowSize (window);
    juce::Timer::callAfterDelay (windowHintsDelayMilliseconds, [safeWindow = juce::Component::SafePointer<juce::Component> (&window)] {
        if (safeWindow != nullptr)
            holdWindowSize (*safeWindow);
    });
}

void PluginEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateHistoryButtons();
}

void PluginEditor::updateHistoryButtons()
{
    controlBar.undoButton.setEnabled (processor.tree.undoManager.canUndo());
    controlBar.redoButton.setEnabled (processor.tree.undoManager.canRedo());
}

juce::Component* PluginEditor::focusedSuiteControl() const
{
    auto* focused = focusedControl();
    return focused != nullptr && suiteMap.count (focused) != 0 ? focused : nullptr;
}

juce::Component* PluginEditor::focusedControl() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && isParentOf (focused) ? focused : nullptr;
}

bool PluginEditor::moveFocus (bool forwards)
{
    // Every control in reading order, round and round: the framework's own
    // Tab stops at the last control and does nothing while none has the
    // keyboard.
    const auto controlsInOrder = createKeyboardFocusTraverser()->getAllComponents (this);

    if (controlsInOrder.empty())
        return false;

    const auto count = (int) controlsInOrder.size();
    const auto current = std::find (controlsInOrder.begin(), controlsInOrder.end(), focusedControl());
    const auto at = (int) std::distance (controlsInOrder.begin(), current);
    const auto next = current == controlsInOrder.end() ? (forwards ? 0 : count - 1) : (at + (forwards ? 1 : count - 1)) % count;
    controlsInOrder[(size_t) next]->grabKeyboardFocus();
    return true;
}

void PluginEditor::paintOverChildren (juce::Graphics& g)
{
    // Whatever holds the keyboard is outlined: a field being typed into
    // shows its own frame.
    if (auto* focused = focusedControl(); focused != nullptr && dynamic_cast<juce::TextEditor*> (focused) == nullptr)
    {
        g.setColour (lookAndFeel.counterBackgroundColour);
        g.drawRect (getLocalArea (focused, focused->getLocalBounds()).expanded (2).toFloat(), 1.0f);
    }
}

juce::vorn_gui::LabeledSuite& PluginEditor::suiteOf (const ModelTree::Parameter& parameter)
{
    switch (parameter.kind->place)
    {
        case ModelTree::EditorPlace::bottomToggle: return controls.modeSuite;
        case ModelTree::EditorPlace::bottomSlider: return controls.toneSuite;
        case ModelTree::EditorPlace::stagePanel:
        default: return controls.stage (parameter.stage).sliderSuite (parameter.kind->type);
    }
}

void PluginEditor::wireSuite (juce::vorn_gui::LabeledSuite& suite, const ModelTree::Parameter& parameter)
{
    // Attachments find parameters by the tree's own IDs (LV2-safe under LV2).
    auto id = processor.tree.liveId (parameter.id);
    suite.setAttachment (processor.tree, id, processor, parameter.kind->keyboardStep);
    suite.addKeyListener (this);
    suite.setComponentHelpText (stageHint (parameter.kind->hint, parameter.stage));
    suite.addToSuiteMap (suiteMap);
}

void PluginEditor::wireStageLight (int s)
{
    auto& stage = controls.stage (s);
    stage.lightSuite().setLabelText ("Stage " + juce::String (s));
    stage.lightSuite().setComponentHelpText (stageHint (helpText_stageIndicator, s));
    stage.light().addListener (this);
}

void PluginEditor::pushEveryLabel()
{
    for (const auto& parameter : ModelTree::parameters())
        processor.callUpdateLabel (parameter.kind->type, parameter.stage);
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.backgroundColour);
}

void PluginEditor::resized()
{
    const auto width = (float) getWidth();
    auto y = 0.0f, remaining = (float) getHeight();

    // Everything but the controls sits in the rightmost 540 pixels.
    const auto columnWidth = juce::jmin (width, 540.0f);
    const auto columnX = width - columnWidth;

    const auto advance = [&] (float height) {
        const auto taken = juce::jmin (remaining, height);
        const auto top = y;
        y += taken;
        remaining -= taken;
        return std::pair { top, taken };
    };

    const auto [titleY, titleHeight] = advance (lookAndFeel.titleFont.getHeight());
    titleLabels.setBounds (pixelRect (columnX, titleY, columnWidth, titleHeight));

    // A message of two lines covers the title row above its own.
    const auto [noticeY, noticeHeight] = advance (lookAndFeel.mainFont.getHeight());
    notificationLabel.setLineWidth (columnWidth);
    const auto twoLines = notificationLabel.getLinesShown() > 1;
    notificationLabel.setBounds (twoLines ? pixelRect (columnX, titleY, columnWidth, titleHeight + noticeHeight)
                                          : pixelRect (columnX, noticeY, columnWidth, noticeHeight));

    // The bar sits at the bottom of a 28-pixel band.
    const auto [bandY, bandHeight] = advance (28);
    const auto barHeight = juce::jmin (bandHeight, 22.0f);
    controlBar.setBounds (pixelRect (columnX, bandY + bandHeight - barHeight, columnWidth, barHeight));

    const auto [controlsY, controlsHeight] = advance (416);
    controls.setBounds (pixelRect (0, controlsY, width, controlsHeight));

    advance (6);

    const auto [tipY, tipHeight] = advance (22);
    tipDisplay.setBounds (pixelRect (columnX, tipY, columnWidth, tipHeight));

    linkRow.setBounds (pixelRect (columnX, y, juce::jmin (columnWidth, 530.0f), juce::jmin (remaining, 22.0f)));
}
