// The editor in a real window (under Xvfb in the test run): its layout, its
// hints, its keys, the label pushes and stage lights, reload and random,
// undo by gesture, and the notice line.
#include "../support/ContrastRatio.h"
#include "../support/MessagePump.h"
#include "../support/ProcessorProbes.h"
#include <QuietX11.h>
#include <editor/EditorTexts.h>
#include <editor/PluginEditor.h>
#include "../support/WindowHintsProbe.h"
#include "../support/TemporaryFolder.h"
#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
using juce::Rectangle;
using LightState = PalimpsesterStageControls::LightState;

const bool x11ErrorsQuiet = (quietX11Errors(), true);

/** A processor with its editor on the desktop, as a host shows it. */
class Editor : public testing::Test
{
protected:
    Editor() { open(); }
    ~Editor() override { close(); }

    void open()
    {
        editor.reset (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (100);
    }

    void close()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    PalimpsesterStageControls& stage (int s) { return editor->controls.stage (s); }

    int factoryId (const juce::String& name) { return processor.presetManager.factoryPresetIdNamed (name); }

    /** Presses the slider at a fraction of its width, drags a little and
        lets go: one gesture, as a user makes it. */
    static void dragSlider (juce::Slider& slider, float fromFraction, float toFraction)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto at = [&] (float fraction) {
            return juce::Point<float> (fraction * (float) slider.getWidth(), slider.getHeight() / 2.0f);
        };
        const auto down = at (fromFraction);
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> position, juce::ModifierKeys mods, bool dragged) {
            return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now, down, now, 1, dragged);
        };

        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown (event (down, left, false));
        slider.mouseDrag (event (at ((fromFraction + toFraction) / 2), left, true));
        slider.mouseDrag (event (at (toFraction), left, true));
        slider.mouseUp (event (at (toFraction), {}, true));
    }

    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
};

TEST_F (Editor, TheWindowIsLaidOutAsDesigned)
{
    struct Case
    {
        const char* name;
        juce::Component* component;
        Rectangle<int> bounds;
    };

    auto& bar = editor->controlBar;
    auto& controls = editor->controls;
    const Case cases[] = {
        { "title", &editor->titleLabels, { 10, 0, 540, 34 } },
        { "notice", &editor->notificationLabel, { 10, 34, 540, 19 } },
        { "control bar", &bar, { 10, 59, 540, 22 } },
        { "controls", &controls, { 0, 81, 550, 416 } },
        { "hints", &editor->tipDisplay, { 10, 503, 540, 22 } },
        { "links", &editor->linkRow, { 10, 525, 530, 22 } },
        { "stage 1", &stage (1), { 10, 10, 530, 116 } },
        { "stage 2", &stage (2), { 10, 136, 530, 116 } },
        { "stage 3", &stage (3), { 10, 262, 530, 116 } },
        { "mode toggle", &controls.modeSuite.button, { 20, 388, 18, 18 } },
        { "mode label", &controls.modeSuite.label, { 38, 388, 152, 18 } },
        { "tone slider", &controls.toneSuite.slider, { 190, 389, 186, 16 } },
        { "tone label", &controls.toneSuite.label, { 376, 388, 164, 18 } },
        { "stage grid", &stage (2).grid, { 10, 10, 510, 96 } },
        { "undo", &bar.undoButton, { 0, 0, 22, 22 } },
        { "redo", &bar.redoButton, { 22, 0, 22, 22 } },
        { "presets", &bar.presetComponent, { 52, 0, 250, 22 } },
        { "scroller", &bar.presetScroller, { 310, 0, 36, 22 } },
        { "reload", &bar.reloadButton, { 354, 0, 22, 22 } },
        { "new", &bar.newButton, { 384, 0, 22, 22 } },
        { "random", &bar.randomPresetButton, { 414, 0, 22, 22 } },
    };

    EXPECT_EQ (editor->getBounds().withZeroOrigin(), Rectangle<int> (0, 0, 550, 550));
    EXPECT_FALSE (editor->isResizable());

    for (const auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;

    // The children back to front, and three empty rows at the foot.
    const std::vector<juce::Component*> order { &editor->titleLabels, &editor->notificationLabel, &bar, &controls, &editor->tipDisplay,
                                                &editor->linkRow };
    EXPECT_EQ (std::vector<juce::Component*> (editor->getChildren().begin(), editor->getChildren().end()), order);
    EXPECT_EQ (editor->linkRow.getBottom(), 547);
}

TEST_F (Editor, ANarrowWindowUsesItsWholeWidthAndCapsTheLinkRow)
{
    editor->setSize (500, 550);
    EXPECT_EQ (editor->titleLabels.getBounds(), Rectangle<int> (0, 0, 500, 34));
    EXPECT_EQ (editor->controlBar.getBounds(), Rectangle<int> (0, 59, 500, 22));
    EXPECT_EQ (editor->controls.getBounds(), Rectangle<int> (0, 81, 500, 416));
    EXPECT_EQ (editor->linkRow.getBounds(), Rectangle<int> (0, 525, 500, 22));

    // Short of room, the pieces below get what is left, never a negative size.
    editor->setSize (550, 100);
    EXPECT_EQ (editor->controls.getBounds(), Rectangle<int> (0, 81, 550, 19));
    EXPECT_EQ (editor->tipDisplay.getHeight(), 0);
    EXPECT_EQ (editor->linkRow.getHeight(), 0);
}

TEST_F (Editor, EveryControlCarriesItsHintAndTheTitleShowsTheVersion)
{
    auto& bar = editor->controlBar;
    const std::pair<juce::Component*, juce::String> cases[] = {
        { &editor->titleLabels.title, "Go to quillmark.example" },
        { &editor->titleLabels.subtitle, "Go to Palimpsester main page." },
        { &bar.presetComponent, "Save (ctrl+s) and load presets." },
        { &bar.newButton, "Reset to default (ctrl+r)." },
        { &bar.undoButton, "Undo action (ctrl+z)." },
        { &bar.redoButton, "Redo action (ctrl+shift+z)." },
        { &bar.presetScroller.leftButton, "Previous preset." },
        { &bar.randomPresetButton, "Random preset." },
        { &stage (2).light(), "Indicates if stage 2 is active." },
        { &stage (3).sliderSuite (ModelTree::NSegs).slider, "Number of segments for stage 3" },
        { &stage (3).sliderSuite (ModelTree::NSegs).label, "Number of segments for stage 3" },
        { &stage (1).sliderSuite (ModelTree::SegSize).slider, "Segment length for stage 1" },
        { &stage (2).sliderSuite (ModelTree::SegMix).slider, "Relative mix for stage 2" },
        { &editor->controls.modeSuite.button, "How stages are ordered." },
        { &editor->controls.toneSuite.slider, "Affects high frequency response of wet signal." },
        { editor->linkRow.links[0], "Go to user guide page." },
        { editor->linkRow.links[1], "Go to support page." },
    };

    for (const auto& [component, hint] : cases)
        EXPECT_EQ (component->getHelpText(), hint) << component->getName();

    EXPECT_EQ (editor->titleLabels.title.getButtonText(), "Quillmark");
    EXPECT_EQ (editor->titleLabels.subtitle.getButtonText(), "Palimpsester v1.1.3");
    EXPECT_EQ (productSubtitle, "Palimpsester_v1-1-3");
    EXPECT_EQ (stage (3).lightSuite().label.getText(), "Stage 3");

    // The notice line is there from the start, visible and empty.
    EXPECT_TRUE (editor->notificationLabel.isVisible());
    EXPECT_TRUE (editor->notificationLabel.getButtonText().isEmpty());
}

TEST_F (Editor, KeysAreHandledOrLeftToTheHost)
{
    auto& segments = stage (2).sliderSuite (ModelTree::NSegs).slider;
    auto& length = stage (2).sliderSuite (ModelTree::SegSize).slider;
    auto& mix = stage (1).sliderSuite (ModelTree::SegMix).slider;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    struct Case
    {
        const char* name;
        juce::Component* focus;
        juce::KeyPress key;
        bool consumed;
        const char* parameter;
        float change;
    };

    const Case cases[] = {
        { "up on segments", &segments, juce::KeyPress (juce::KeyPress::upKey), true, "2- N Segs", 1.0f },
        { "right on length", &length, juce::KeyPress (juce::KeyPress::rightKey), true, "2- Seg Size", 0.2f },
        { "left on length", &length, juce::KeyPress (juce::KeyPress::leftKey), true, "2- Seg Size", -0.2f },
        { "down on mix", &mix, juce::KeyPress (juce::KeyPress::downKey), true, "1- Seg Mix", -1.0f },
        { "shift+up on length", &length, juce::KeyPress (juce::KeyPress::upKey, shift, 0), false, "2- Seg Size", 0.0f },
        { "ctrl+left on mix", &mix, juce::KeyPress (juce::KeyPress::leftKey, ctrl, 0), false, "1- Seg Mix", 0.0f },
        { "up on no suite", &editor->tipDisplay.suite.button, juce::KeyPress (juce::KeyPress::upKey), false, "2- N Segs", 0.0f },
        { "space", &segments, juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '), false, "2- N Segs", 0.0f },
        { "a letter", &segments, juce::KeyPress ('a', {}, 'a'), false, "2- N Segs", 0.0f },
        { "ctrl+q", &segments, juce::KeyPress ('q', ctrl, 0), false, "2- N Segs", 0.0f },
    };

    for (const auto& c : cases)
    {
        c.focus->grabKeyboardFocus();
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), c.focus) << c.name;
        const auto before = plainValue (processor, c.parameter);
        EXPECT_EQ (editor->keyPressed (c.key, c.focus), c.consumed) << c.name;
        EXPECT_NEAR (plainValue (processor, c.parameter) - before, c.change, 1e-3) << c.name;
    }

    // Any arrow flips the mode toggle.
    editor->controls.modeSuite.button.grabKeyboardFocus();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::downKey), editor.get()));
    EXPECT_EQ (plainValue (processor, "Mode"), 1.0f);
}

TEST_F (Editor, ShortcutsActLikeTheirButtonsOneMessageLater)
{
    auto& tone = editor->controls.toneSuite.slider;
    const auto start = plainValue (processor, "Tone");
    dragSlider (tone, 0.2f, 0.3f);
    const auto edited = plainValue (processor, "Tone");
    ASSERT_NE (edited, start);

    const auto toneValue = [this] { return plainValue (processor, "Tone"); };
    EXPECT_TRUE (editor->keyPressed (undoKeyPress, editor.get()));
    EXPECT_EQ (toneValue(), edited); // the click is a message
    EXPECT_TRUE (pumpUntil ([&] { return toneValue() == start; }));

    EXPECT_TRUE (editor->keyPressed (redoKeyPress, editor.get()));
    EXPECT_TRUE (pumpUntil ([&] { return toneValue() == edited; }));

    // Reset selects "New": the defaults come back, as one step to undo.
    EXPECT_TRUE (editor->keyPressed (resetKeyPress, editor.get()));
    EXPECT_TRUE (pumpUntil ([&] { return toneValue() == 75.0f; }));
    EXPECT_EQ (editor->controlBar.presetComponent.getText(), "*New "); // no preset is loaded
    EXPECT_TRUE (editor->keyPressed (undoKeyPress, editor.get()));
    EXPECT_TRUE (pumpUntil ([&] { return toneValue() == edited; }));

    // Through the window as a user types: the keys reach the editor from a
    // focused control, and unhandled ones go on to the host.
    auto& slider = stage (1).sliderSuite (ModelTree::NSegs).slider;
    slider.grabKeyboardFocus();
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto segments = plainValue (processor, "1- N Segs");
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (plainValue (processor, "1- N Segs"), segments + 1);
    EXPECT_TRUE (peer->handleKeyPress (undoKeyPress));
    EXPECT_TRUE (pumpUntil ([&] { return plainValue (processor, "1- N Segs") == segments; }));
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
}

TEST_F (Editor, TheSaveShortcutOverwritesTheLoadedUserPresetOrAsksForAFile)
{
    const auto file = processor.presetManager.getPresetsFolder().getChildFile ("mine.pl11");
    ASSERT_TRUE (file.create());
    ASSERT_TRUE (processor.savePresetState (file));
    processor.presetManager.rescan();
    const auto id = processor.presetManager.getPresetId (file);
    editor->controlBar.presetComponent.createSubMenu(); // as the menu does when it opens
    editor->controlBar.presetComponent.setSelectedId (id, juce::sendNotificationSync);
    ASSERT_EQ (processor.presetManager.getSaveTarget(), file);

    setPlain (processor, "Tone", 12);
    EXPECT_TRUE (editor->keyPressed (saveKeyPress, editor.get()));
    EXPECT_FALSE (editor->controlBar.presetComponent.isDialogOpen());
    PluginProcessor check;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_TRUE (check.loadPresetState (bytes));
    EXPECT_NEAR (plainValue (check, "Tone"), 12.0f, 1e-3);

    // The file is gone: the shortcut ends in the save-as dialog.
    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (editor->keyPressed (saveKeyPress, editor.get()));
    EXPECT_TRUE (editor->controlBar.presetComponent.isDialogOpen());
    EXPECT_FALSE (file.exists());
    file.getParentDirectory().deleteRecursively();
}

TEST_F (Editor, AFailedCommandIsShownInTheNoticeLineUntilTheNextAction)
{
    auto& notice = editor->notificationLabel;
    notice.setNotice ("Ten new presets", juce::URL ("https://quillmark.example/news"), "Open the news page.");
    const TemporaryFolder outside ("editor-failure");
    const auto junk = outside.folder.getChildFile ("junk.pl11");
    ASSERT_TRUE (junk.replaceWithText ("junk"));

    editor->controlBar.presetComponent.openChosen (junk);
    EXPECT_EQ (notice.getButtonText(), "Could not load “Junk”: not a preset file.");
    EXPECT_EQ (notice.getURL().toString (true), ""); // a message is no link
    EXPECT_EQ (notice.getHelpText(), "");
    EXPECT_TRUE (notice.isVisible());

    // The next command clears it, and the online notice comes back.
    editor->controlBar.presetComponent.setSelectedId (factoryId ("Funboi"), juce::sendNotificationSync);
    EXPECT_EQ (notice.getButtonText(), "Ten new presets");
    EXPECT_EQ (notice.getURL().toString (true), "https://quillmark.example/news");
    EXPECT_EQ (notice.getHelpText(), "Open the news page.");
}

TEST_F (Editor, LabelPushesReachTheirLabelsAndMixesSetTheLights)
{
    auto& tone = editor->controls.toneSuite.label;
    auto& mode = editor->controls.modeSuite.label;
    const auto modeText = mode.getText();

    // At construction every label holds its text; stage 1 sounds, 2 and 3 not.
    EXPECT_TRUE (stage (2).sliderSuite (ModelTree::SegSize).label.getText().startsWith ("Segment Size: "));
    EXPECT_EQ (stage (1).light().currentState.load(), LightState::lightOn);
    EXPECT_EQ (stage (2).light().currentState.load(), LightState::lightOff);

    editor->updateLabel ("Tone: x", ModelTree::Tone, 7);
    EXPECT_EQ (tone.getText(), "Tone: x");
    EXPECT_EQ (mode.getText(), modeText);

    for (const int ignored : { (int) ModelTree::Invalid, (int) ModelTree::Invalid + 1, -1 })
        editor->updateLabel ("ignored", ignored, 1);
    editor->updateLabel ("ignored", ModelTree::NSegs, 4);
    EXPECT_EQ (tone.getText(), "Tone: x");
    EXPECT_NE (stage (1).sliderSuite (ModelTree::NSegs).label.getText(), "ignored");

    // Muted by its light: a violet ring, not the lit disc; again: the mix
    // comes back, lit.
    auto& light = stage (1).light();
    light.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return plainValue (processor, "1- Seg Mix") == 0.0f; }));
    EXPECT_EQ (light.currentState.load(), LightState::lightMuted);
    EXPECT_EQ (light.colours[LightState::lightMuted], primaryColour);
    EXPECT_EQ (light.ringStates, std::set<int> { LightState::lightMuted });
    light.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return plainValue (processor, "1- Seg Mix") == 100.0f; }));
    EXPECT_EQ (light.currentState.load(), LightState::lightOn);
    EXPECT_EQ (light.pendingState.load(), LightState::lightMuted);

    // Dragged to 0 (the slider's left end): off.
    dragSlider (stage (1).sliderSuite (ModelTree::SegMix).slider, 0.5f, -0.5f);
    EXPECT_EQ (plainValue (processor, "1- Seg Mix"), 0.0f);
    EXPECT_EQ (light.currentState.load(), LightState::lightOff);
}

TEST_F (Editor, ReloadAndRandomSelectPresetsButNeverACommand)
{
    auto& bar = editor->controlBar;
    setPlain (processor, "Tone", 5);
    bar.reloadButton.triggerClick(); // "New" is no preset: nothing to reload
    pumpMessages (30);
    EXPECT_EQ (plainValue (processor, "Tone"), 5.0f);

    const auto funboi = factoryId ("Funboi");
    bar.presetComponent.setSelectedId (funboi, juce::sendNotificationSync);
    const auto loaded = plainValue (processor, "Tone");
    setPlain (processor, "Tone", loaded == 5.0f ? 6.0f : 5.0f);
    bar.reloadButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return plainValue (processor, "Tone") == loaded; }));
    EXPECT_EQ (bar.presetComponent.getText(), "Funboi ");

    std::set<int> picked;
    for (int i = 0; i < 60; ++i)
    {
        const auto before = processor.presetManager.getSelectedId();
        bar.randomPresetButton.triggerClick();
        pumpUntil ([&] { return processor.presetManager.getSelectedId() != before; });
        const auto after = processor.presetManager.getSelectedId();
        EXPECT_NE (after, before);
        const auto source = processor.presetManager.sourceOf (after);
        EXPECT_TRUE (source.has_value() && source->isFactory);
        picked.insert (after);
    }
    EXPECT_GT (picked.size(), 20u);
}

TEST_F (Editor, EachSliderGestureIsOneUndoStepAndAutomationIsNotRecorded)
{
    auto& slider = stage (2).sliderSuite (ModelTree::SegSize).slider;
    std::vector<float> values { plainValue (processor, "2- Seg Size") };

    for (const auto target : { 0.2f, 0.5f, 0.8f })
    {
        dragSlider (slider, target - 0.05f, target);
        values.push_back (plainValue (processor, "2- Seg Size"));
        setPlain (processor, "Tone", 10.0f * target); // the host automates meanwhile
        pumpMessages (20);                            // the tree's timer stores values
    }

    ASSERT_EQ (std::set<float> (values.begin(), values.end()).size(), 4u);

    for (int step = 3; step > 0; --step)
    {
        ASSERT_TRUE (processor.userEdits.undo()) << step;
        EXPECT_EQ (plainValue (processor, "2- Seg Size"), values[(size_t) step - 1]) << step;
        EXPECT_EQ (plainValue (processor, "Tone"), 8.0f) << step;
    }

    EXPECT_FALSE (processor.userEdits.undo());

    // A gesture off the message thread is not the user's editor: not recorded.
    std::thread ([&processor = processor] {
        auto* parameter = processor.tree.parameter ("3- Seg Size");
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (0.9f);
        parameter->endChangeGesture();
    }).join();
    EXPECT_FALSE (processor.tree.undoManager.canUndo());

    ASSERT_TRUE (processor.userEdits.redo());
    EXPECT_EQ (plainValue (processor, "2- Seg Size"), values[1]);

    // Typed values and arrow steps are steps of their own too.
    stage (2).sliderSuite (ModelTree::NSegs).label.setText ("Segments: 40", juce::sendNotificationSync);
    EXPECT_EQ (plainValue (processor, "2- N Segs"), 40.0f);
    stage (2).sliderSuite (ModelTree::NSegs).incValue (1);
    EXPECT_EQ (plainValue (processor, "2- N Segs"), 41.0f);
    ASSERT_TRUE (processor.userEdits.undo());
    EXPECT_EQ (plainValue (processor, "2- N Segs"), 40.0f);
    ASSERT_TRUE (processor.userEdits.undo());
    EXPECT_EQ (plainValue (processor, "2- N Segs"), 31.0f);
}

/** The notches of one turn of the wheel are one undo step; a notch after
    a pause, or after an undo, begins another. */
TEST_F (Editor, TheNotchesOfOneWheelTurnAreOneUndoStep)
{
    auto& slider = stage (1).sliderSuite (ModelTree::NSegs).slider;
    const auto start = plainValue (processor, "1- N Segs");
    int notches = 0;
    const auto notch = [&] {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 1.0f / 8.0f;
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        // Each notch its own time: the slider drops a repeated event.
        const auto now = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (++notches);
        const juce::Point<float> centre (slider.getWidth() / 2.0f, slider.getHeight() / 2.0f);
        slider.mouseWheelMove (
            juce::MouseEvent (source, centre, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now, centre, now, 0, false), wheel);
    };

    for (int i = 0; i < 4; ++i)
        notch();
    const auto turned = plainValue (processor, "1- N Segs");
    ASSERT_GT (turned, start);

    juce::Thread::sleep ((int) UserEditHistory::wheelPauseMilliseconds + 50);
    notch();
    const auto later = plainValue (processor, "1- N Segs");
    ASSERT_GT (later, turned);

    ASSERT_TRUE (processor.userEdits.undo());
    EXPECT_EQ (plainValue (processor, "1- N Segs"), turned);
    ASSERT_TRUE (processor.userEdits.undo());
    EXPECT_EQ (plainValue (processor, "1- N Segs"), start);
    EXPECT_FALSE (processor.tree.undoManager.canUndo());

    // After an undo the next notch is a step of its own.
    ASSERT_TRUE (processor.userEdits.redo());
    notch();
    ASSERT_TRUE (processor.userEdits.undo());
    EXPECT_EQ (plainValue (processor, "1- N Segs"), turned);
}

/** A message too long for the notice line takes two, over the title row;
    the reason is never cut: a long file name gives way in its middle, and
    the hint holds the whole message. */
TEST_F (Editor, EveryNoticeIsReadableInFull)
{
    auto& notice = editor->notificationLabel;
    const auto reason = juce::String ("only the presets folder and its sub-folders can be packed");
    const auto width = (float) notice.getWidth();

    notice.showMessage (juce::vorn_gui::couldNot ("load", "Soft", "not a preset file"));
    EXPECT_EQ (notice.getLinesShown(), 1);

    const auto twoLines = juce::vorn_gui::couldNot ("pack", "Warm pads", reason);
    notice.showMessage (twoLines);
    EXPECT_EQ (notice.getShownText(), twoLines);
    EXPECT_EQ (notice.getLinesShown(), 2);
    EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (10, 0, 540, 53)); // over the title row
    EXPECT_LE (juce::vorn_gui::linesNeeded (notice.getShownText(), editor->lookAndFeel.mainFont, width), 2);

    const auto longName = juce::String::repeatedString ("Very long preset name ", 8);
    const auto whole = juce::vorn_gui::couldNot ("pack", longName, reason);
    notice.showMessage (whole);
    EXPECT_TRUE (notice.getShownText().endsWith (reason + ".")) << notice.getShownText();
    EXPECT_TRUE (notice.getShownText().containsChar ((juce::juce_wchar) 0x2026));
    EXPECT_LE (juce::vorn_gui::linesNeeded (notice.getShownText(), editor->lookAndFeel.mainFont, width), 2);
    EXPECT_EQ (notice.getHelpText(), whole);

    notice.showMessage ({});
    EXPECT_EQ (notice.getLinesShown(), 1);
    EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (10, 34, 540, 19));
}

/** Tab reaches every control, from nothing focused, in reading order and
    round again; each shows the outline; space on a light or a button acts
    as a click. */
TEST_F (Editor, TabReachesEveryControlWithAnOutline)
{
    processor.userUpdateValue ("Tone", 10); // undo enabled, so reachable
    pumpMessages (30);
    ASSERT_TRUE (editor->controlBar.undoButton.isEnabled());
    juce::Component::unfocusAllComponents();
    const auto tab = juce::KeyPress (juce::KeyPress::tabKey);

    std::vector<juce::Component*> visited;
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE (editor->keyPressed (tab, editor.get()));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        if (! visited.empty() && focused == visited.front())
            break;
        visited.push_back (focused);
    }

    auto& bar = editor->controlBar;
    const auto reached = [&] (juce::Component& c) { return std::find (visited.begin(), visited.end(), &c) != visited.end(); };
    for (auto* control : std::initializer_list<juce::Component*> {
             &bar.undoButton, &bar.presetComponent, &bar.presetScroller.leftButton, &bar.presetScroller.rightButton, &bar.reloadButton,
             &bar.newButton, &bar.randomPresetButton, &stage (1).light(), &stage (3).light(),
             &stage (2).sliderSuite (ModelTree::SegMix).slider, &editor->controls.modeSuite.button, &editor->controls.toneSuite.slider })
        EXPECT_TRUE (reached (*control)) << control->getName();

    EXPECT_FALSE (reached (editor->notificationLabel)); // an empty notice line is no stop

    // Reading order: the bar before the stages, stage 1 before stage 3.
    const auto at = [&] (juce::Component& c) { return std::find (visited.begin(), visited.end(), &c) - visited.begin(); };
    EXPECT_LT (at (bar.undoButton), at (bar.randomPresetButton));
    EXPECT_LT (at (bar.randomPresetButton), at (stage (1).light()));
    EXPECT_LT (at (stage (1).light()), at (stage (3).light()));

    // The outline on a light, and space mutes its stage.
    auto& light = stage (1).light();
    const auto outlineAt = editor->getLocalArea (&light, light.getLocalBounds()).expanded (2).getTopLeft();
    light.grabKeyboardFocus();
    pumpMessages (30);
    EXPECT_EQ (editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (outlineAt.x, outlineAt.y),
               editor->lookAndFeel.counterBackgroundColour);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '), editor.get()));
    EXPECT_TRUE (pumpUntil ([&] { return plainValue (processor, "1- Seg Mix") == 0.0f; }));

    // Shift+Tab goes back.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), editor.get()));
    EXPECT_EQ (at (*juce::Component::getCurrentlyFocusedComponent()), at (light) - 1);
}

/** A value label clicked right after a dialog closed keeps the keyboard:
    the window, getting the keyboard back late from the display, hands it
    to the control that had it before; the field takes it back, and typing
    lands there. Later, another control may take it for good. */
TEST_F (Editor, AClickedLabelKeepsTheKeyboardWhenTheWindowGetsItBackLate)
{
    auto& box = editor->controlBar.presetComponent;
    auto& label = editor->controls.toneSuite.label;
    box.grabKeyboardFocus();
    pumpMessages (20);

    label.showEditor();
    auto* field = label.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    box.grabKeyboardFocus(); // what the window's late focus event does
    EXPECT_TRUE (pumpUntil ([&] { return field->hasKeyboardFocus (false); }));

    field->setText ("Presence: 40");
    label.hideEditor (false);
    EXPECT_NEAR (plainValue (processor, "Tone"), 40.0f, 1e-3);

    // Once closed, the field no longer holds on to the keyboard.
    box.grabKeyboardFocus();
    pumpMessages (50);
    EXPECT_TRUE (box.hasKeyboardFocus (false));
}

/** Reload, random and New act on their click, also when the modified
    marker or the box's text is updated before the next message. */
TEST_F (Editor, PresetCommandsActEvenWhenTheBoxIsUpdatedInBetween)
{
    auto& bar = editor->controlBar;
    const auto funboi = factoryId ("Funboi");
    bar.presetComponent.choose (funboi);
    const auto loaded = plainValue (processor, "Tone");
    const auto interleave = [&] (juce::Button& button) {
        editor->buttonClicked (&button);
        bar.presetComponent.updatedPresetModified (true); // what the feedback timer does
        bar.presetComponent.resetChoice();
        pumpMessages (30);
    };

    setPlain (processor, "Tone", loaded == 5.0f ? 6.0f : 5.0f);
    interleave (bar.reloadButton);
    EXPECT_EQ (plainValue (processor, "Tone"), loaded);

    setPlain (processor, "Tone", 12.0f);
    interleave (bar.newButton);
    EXPECT_EQ (plainValue (processor, "Tone"), 75.0f);

    const auto before = processor.presetManager.getSelectedId();
    interleave (bar.randomPresetButton);
    EXPECT_NE (processor.presetManager.getSelectedId(), before);
}

/** The whole box, its text as well as its arrow, shows the box's hint. */
TEST_F (Editor, ThePresetBoxShowsItsHintOverItsText)
{
    auto& box = editor->controlBar.presetComponent;
    juce::Component* text = nullptr;
    for (auto* child : box.getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            text = child;
    ASSERT_NE (text, nullptr);

    EXPECT_EQ (juce::vorn_gui::TipDisplayComponent::hintFor (text, editor.get()), "Save (ctrl+s) and load presets.");
    EXPECT_EQ (juce::vorn_gui::TipDisplayComponent::hintFor (&editor->controls, editor.get()),
               juce::vorn_gui::TipDisplayComponent::defaultHelpText); // no hint up to the editor
}

/** Long names end in an ellipsis before the arrow; menus are as wide as
    their longest text in the font they are drawn in; a lit item is
    readable. */
TEST_F (Editor, TextsFitTheBoxAndTheMenus)
{
    auto& box = editor->controlBar.presetComponent;
    juce::Label* text = nullptr;
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            text = label;
    ASSERT_NE (text, nullptr);
    box.resized();
    const auto arrowLeft = box.getWidth() - 8 - juce::roundToInt (box.getHeight() * 6.0f / 11.0f);
    EXPECT_LT (text->getRight(), arrowLeft);
    EXPECT_EQ (text->getMinimumHorizontalScale(), 1.0f); // too long: an ellipsis, never squeezed past the arrow

    auto& lf = editor->lookAndFeel;
    for (const auto* item : { "Kick me kick me again kick", "Hooked on telephonics" })
    {
        int width = 0, height = 0;
        lf.getIdealPopupMenuItemSize (item, false, 19, width, height);
        EXPECT_GE (width, lf.mainFont.getStringWidth (item) + 8) << item;
        EXPECT_GE (height, (int) lf.mainFont.getHeight()) << item;
    }

    // A lit item: its lightest and darkest pixels differ by at least 4.5:1.
    juce::Image image (juce::Image::ARGB, 300, 27, true);
    {
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, 300, 27 }, false, true, true, false, false, "Hooked on telephonics", {}, nullptr, nullptr);
    }
    float darkest = 1, lightest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto l = relativeLuminance (image.getPixelAt (x, y));
            darkest = std::min (darkest, l);
            lightest = std::max (lightest, l);
        }
    EXPECT_GE ((lightest + 0.05f) / (darkest + 0.05f), 4.5f);
}

/** Typing into a value label: the field shows its text whole, in the
    palette, and a decimal comma counts as a point. */
TEST_F (Editor, TheTypingFieldShowsItsWholeTextInThePalette)
{
    auto& label = editor->controls.toneSuite.label;
    label.showEditor();
    auto* field = label.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getFont(), label.getFont()); // the text keeps its size when typing starts
    EXPECT_EQ (field->getTopIndent(), 0);
    EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), editor->lookAndFeel.backgroundColour);
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), editor->lookAndFeel.counterBackgroundColour);

    field->setText ("Presence: 50,5");
    label.hideEditor (false); // as Return does
    EXPECT_NEAR (plainValue (processor, "Tone"), 50.5f, 1e-3);
}

/** The window has one size, whatever a host or window manager offers. */
TEST_F (Editor, RefusesEverySizeButItsOwn)
{
    EXPECT_FALSE (editor->isResizable());
    for (const auto size : { juce::Rectangle<int> (0, 0, 800, 800), juce::Rectangle<int> (0, 0, 300, 300) })
    {
        editor->setBoundsConstrained (size);
        EXPECT_EQ (editor->getWidth(), 550);
        EXPECT_EQ (editor->getHeight(), 550);
    }
}

/** Undo and redo are enabled only when there is something to undo or
    redo. */
TEST_F (Editor, UndoAndRedoAreEnabledOnlyWithSomethingToDo)
{
    auto& bar = editor->controlBar;
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_FALSE (bar.redoButton.isEnabled());

    processor.userUpdateValue ("Tone", 30.0f); // one gesture
    EXPECT_TRUE (pumpUntil ([&] { return bar.undoButton.isEnabled(); }));
    EXPECT_FALSE (bar.redoButton.isEnabled());

    bar.undoButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return bar.redoButton.isEnabled() && ! bar.undoButton.isEnabled(); }));
}

/** The feedback timer runs while an editor is open, and only then. */
TEST (EditorFeedback, TheTimerRunsOnlyWhileAnEditorIsOpen)
{
    PluginProcessor processor;
    EXPECT_FALSE (processor.isDeliveringFeedback());
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        EXPECT_TRUE (processor.isDeliveringFeedback());
    }
    EXPECT_FALSE (processor.isDeliveringFeedback());
}

/** In a host the editor sits inside the host's window: the shortcuts work
    when nothing holds the keyboard focus (after a menu, a dialog, typing),
    other keys go on to the host, and the control the arrows act on is
    outlined. */
TEST (EditorInAHostWindow, ShortcutsWorkWithNothingFocusedAndTheFocusedControlIsOutlined)
{
    PluginProcessor processor;
    juce::Component window;
    window.setSize (550, 550);
    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (100);

    processor.userUpdateValue ("Tone", 30.0f);
    pumpMessages (30);
    juce::Component::unfocusAllComponents();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_TRUE (window.getPeer()->handleKeyPress (undoKeyPress));
    EXPECT_TRUE (pumpUntil ([&] { return plainValue (processor, "Tone") == 75.0f; }));
    EXPECT_FALSE (window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));

    auto& slider = editor->controls.stage (2).sliderSuite (ModelTree::NSegs).slider;
    const auto outlineAt = editor->getLocalArea (&slider, slider.getLocalBounds()).expanded (2).getTopLeft();
    const auto pixel = [&] { return editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (outlineAt.x, outlineAt.y); };
    const auto unfocused = pixel();
    slider.grabKeyboardFocus();
    pumpMessages (30);
    EXPECT_EQ (pixel(), editor->lookAndFeel.counterBackgroundColour);
    EXPECT_NE (unfocused, editor->lookAndFeel.counterBackgroundColour);

    window.removeChildComponent (editor.get());
    editor.reset();
}

/** The notices client of a build that asks a server: a reply with a notice,
    whose link is shown only when it is an https address. */
TEST (EditorNotice, TheThreadShowsANoticeOnceAndEndsWithoutOne)
{
    struct Case
    {
        bool present;
        const char* link;
        const char* shownLink;
    };

    const Case cases[] = {
        { false, "", "" },
        { true, "https://quillmark.example/news", "https://quillmark.example/news" },
        { true, "javascript:alert(1)", "" },
        { true, "file:///etc/passwd", "" },
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        processor.fileServerManager.notification = { c.present, c.link, "Ten new presets", "Open the news page." };
        std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
        editor->addToDesktop (0);
        editor->setVisible (true);

        for (int i = 0; i < 300 && editor->isThreadRunning(); ++i)
            pumpMessages (10);

        EXPECT_FALSE (editor->isThreadRunning()) << c.link;
        const auto& notice = editor->notificationLabel;
        EXPECT_EQ (notice.getButtonText(), c.present ? "Ten new presets" : "") << c.link;
        EXPECT_EQ (notice.getHelpText(), c.present ? "Open the news page." : "") << c.link;
        EXPECT_EQ (notice.getURL().toString (true), c.shownLink) << c.link;
        EXPECT_TRUE (notice.isVisible());
        editor->removeFromDesktop();
    }
}

TEST (EditorNotice, WithoutAReplyTheThreadKeepsPollingUntilTheWindowCloses)
{
    PluginProcessor processor;
    processor.fileServerManager.replyProcessed = false;
    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
    pumpMessages (300);
    EXPECT_TRUE (editor->isThreadRunning());

    const auto start = juce::Time::getMillisecondCounter();
    editor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u); // a stop ends the 2 s wait early
    EXPECT_EQ (processor.labelUpdater.load(), nullptr);
}
} // namespace

/** The standalone's window has one size, as in hosts: its hints say so to
    the window manager, also after it has been moved. */
TEST (StandaloneWindow, ItsSizeHintsAllowOneSize)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    juce::DocumentWindow window ("Palimpsester", juce::Colours::grey, 0, true);
    window.setUsingNativeTitleBar (true);
    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
    window.setContentNonOwned (editor.get(), true);
    window.setResizable (false, false);
    window.setVisible (true);
    pumpMessages (100);

    for (const auto move : { juce::Point<int> (0, 0), juce::Point<int> (40, 30) })
    {
        window.setTopLeftPosition (window.getPosition() + move);
        pumpMessages (PluginEditor::windowHintsDelayMilliseconds + 100);
        const auto hints = sizeHintsOf (window);
        ASSERT_TRUE (hints.has_value());
        EXPECT_EQ (hints->minimum, juce::Rectangle<int> (window.getWidth(), window.getHeight()));
        EXPECT_EQ (hints->maximum, hints->minimum);
    }

    window.clearContentComponent();
    editor.reset();
}
