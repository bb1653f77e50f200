// What the editor's buttons, keys, label pushes and thread do.
#include "EditorTexts.h"
#include "PluginEditor.h"

using juce::vorn_gui::PresetComponent;

// Each control-bar button triggers one action; any other button is looked up among the stage light
// suites, and a button matching none does nothing.
void PluginEditor::buttonClicked (juce::Button* button)
{
    auto& bar = controlBar;

    if (button == &bar.newButton)
        bar.presetComponent.choose (PresetComponent::newPreset);
    else if (button == &bar.undoButton)
        processor.userEdits.undo();
    else if (button == &bar.redoButton)
        processor.userEdits.redo();
    else if (button == &bar.reloadButton)
    {
        // Only a preset is reloaded, never a command.
        const auto id = processor.presetManager.getSelectedId();

        if (id >= PresetComponent::firstPresetId)
            bar.presetComponent.choose (id);
    }
    else if (button == &bar.randomPresetButton)
        selectRandomPreset();
    else
    {
        // Stages are numbered from 1 to numStages, and only the first stage whose light suite owns
        // the button is handled.
        for (int s = 1; s <= PalimpsesterControls::numStages; ++s)
        {
            if (! controls.stage (s).lightSuite().isThis (button))
                continue;

            // The mix change pushes the stage's label at once, which sets the
            // light from the new mix; a stage muted here shows it dimmed.
            if (processor.togglePalimpsesterStageMix (s))
                setLightState (s, PalimpsesterStageControls::lightMuted);

            break;
        }
    }
}

void PluginEditor::selectRandomPreset()
{
    controlBar.presetComponent.loadRandomPreset();
}

void PluginEditor::setLightState (int stageIndex, int state)
{
    auto& light = controls.stage (stageIndex).light();
    // The state shown so far is kept in pendingState before the new one is stored, then the light
    // is repainted.
    light.pendingState = light.currentState.load();
    light.currentState = state;
    light.repaint();
}

// Shortcut keys click the same buttons a mouse would, so undo, redo and reset run through
// `buttonClicked`. Returning true consumes the key; false leaves it to the host.
bool PluginEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == undoKeyPress)
        controlBar.undoButton.triggerClick();
    else if (key == redoKeyPress)
        controlBar.redoButton.triggerClick();
    else if (key == saveKeyPress)
        controlBar.presetComponent.triggerSave();
    else if (key == resetKeyPress)
        controlBar.newButton.triggerClick();
    else if (key == juce::KeyPress::tabKey || key == juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0))
        return moveFocus (! key.getModifiers().isShiftDown());
    else if (auto* button = dynamic_cast<juce::Button*> (focusedControl());
             button != nullptr && (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey))
        button->triggerClick();
    else
    {
        const auto code = key.getKeyCode();
        const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                               | juce::ModifierKeys::commandModifier;

        // Arrows with a modifier belong to the host.
        if (key.getModifiers().testFlags (modifiers))
            return false;

        // Up and right raise the focused suite by one step; down and left lower it.
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
            return stepFocusedSuite (1);

        if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
            return stepFocusedSuite (-1);

        // Any other key without a modifier is left unconsumed.
        return false;
    }

    return true;
}

bool PluginEditor::stepFocusedSuite (int direction)
{
    // A focused control that has no suite in suiteMap leaves the arrow key to the host.
    const auto found = suiteMap.find (focusedSuiteControl());

    if (found == suiteMap.end())
        return false;

    // A suite with a zero increment takes no step, yet the key still counts as handled.
    if (found->second->getIncrement() != 0.0f)
        found->second->incValue (direction);

    return true;
}

void PluginEditor::updateLabel (const juce::String& text, int argType, int stageIndex)
{
    // The code arrives as a number: only one that names a kind is turned
    // into one.
    const ModelTree::Parameter* parameter = nullptr;
    // A per-stage kind matches only its entry for stageIndex. There is no break, so when several
    // entries match, the last in table order is used.
    for (const auto& p : ModelTree::parameters())
        if ((int) p.kind->type == argType && (! p.kind->perStage || p.stage == stageIndex))
            parameter = &p;

    if (parameter == nullptr)
        return;

    suiteOf (*parameter).setLabelText (text);

    if (parameter->kind->switchesStage)
    {
        const auto* value = processor.tree.parameter (parameter->id);
        // A parameter the tree lacks leaves the light on; only a stored value of exactly 0 turns
        // it off.
        const auto silent = value != nullptr && value->getValue() == 0.0f;
        setLightState (stageIndex, silent ? PalimpsesterStageControls::lightOff : PalimpsesterStageControls::lightOn);
    }
}

void PluginEditor::run()
{
    // The choice is reset under the message manager lock, with up to three tries. A stop request
    // between tries ends the thread, and if all three fail, polling goes on without the reset.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const juce::MessageManagerLock lock (this);

        if (lock.lockWasGained())
        {
            controlBar.presetComponent.resetChoice();
            break;
        }

        if (threadShouldExit())
            return;
    }

    // The loop runs until a notice is shown, the server's reply turns out to carry none, or the
    // thread is asked to stop.
    for (;;)
    {
        auto& notices = processor.fileServerManager;

        // Until a reply has been processed there is nothing to decide, so the loop only waits.
        if (notices.replyProcessed)
        {
            if (! notices.notification.present)
                return;

            // A notice that could not be shown, for want of the lock, is tried again at the next
            // look.
            if (showNotice())
                return;
        }

        // The next look comes 2 s after this one; a stop ends the wait
        // within 200 ms at most.
        const auto nextLook = juce::Time::getMillisecondCounter() + (juce::uint32) noticePollMilliseconds;

        for (auto now = juce::Time::getMillisecondCounter(); now < nextLook; now = juce::Time::getMillisecondCounter())
        {
            if (threadShouldExit())
                return;

            // `wait` also returns early when the thread is notified, and the exit check above then
            // runs at once.
            wait (juce::jmin (200, (int) (nextLook - now)));
        }

        if (threadShouldExit())
            return;
    }
}

bool PluginEditor::showNotice()
{
    // The label is changed only while the message manager lock is held; the lock attempt gives up
    // if the thread is asked to stop while waiting for it.
    const juce::MessageManagerLock lock (this);

    if (! lock.lockWasGained() || threadShouldExit())
        return false;

    const auto& notice = processor.fileServerManager.notification;
    notificationLabel.setNotice (notice.text, juce::URL (notice.link), notice.hint);
    return true;
}
