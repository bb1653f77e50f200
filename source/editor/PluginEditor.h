#pragma once

#include "../PluginProcessor.h"
#include "ControlBar.h"
#include "PalimpsesterControls.h"
#include "Style.h"

/** The plug-in's window, 550 x 550: title and notice line, the control bar,
    the three stage panels with the mode and tone strip, the hint line and
    two links. Owns every component it shows and one thread that looks for
    an online notice; holds only references into the processor, which
    outlives it. Message thread, except `run`. */
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::vorn_gui::LabelUpdater,
                     public juce::KeyListener,
                     public juce::Thread,
                     private juce::ChangeListener,
                     private juce::FocusChangeListener,
                     private juce::ComponentListener
{
public:
    explicit PluginEditor (PluginProcessor&);

    /** Detaches from the processor, stops both background threads, then
        lets the members go, every component before the look and feel. */
    ~PluginEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Outlines the control that the arrow keys act on. */
    void paintOverChildren (juce::Graphics&) override;

    /** Listens to the keys of the whole window the editor sits in, so that
        the shortcuts work whatever holds the keyboard focus: nothing (after
        a menu, a dialog, typing), or a part of the host's window. */
    void parentHierarchyChanged() override;

    /** The five icon buttons and the three stage lights. */
    void buttonClicked (juce::Button*) override;

    /** A label text pushed by the processor; a mix text also sets the
        stage's light. */
    void updateLabel (const juce::String& text, int argType, int stageIndex) override;

    /** The four shortcuts, Tab, space on a focused button or light, and the
        arrow keys on a focused suite. Anything else is left to the host. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

    /** Shows the selector's choice, then waits for the notices client's
        reply and shows its notice, if any. */
    void run() override;

    /** Selects a random preset other than the current one. */
    void selectRandomPreset();

    /** Sets a stage light, keeping its former state as the pending one. */
    void setLightState (int stageIndex, int state);

    static constexpr int editorWidth = 550, editorHeight = 550;
    static constexpr int noticePollMilliseconds = 2000;
    static constexpr int windowHintsDelayMilliseconds = 100;

    PluginProcessor& processor;
    PalimpsesterLookAndFeel lookAndFeel;
    PalimpsesterControls controls;
    juce::vorn_gui::TitleLabels titleLabels;
    juce::vorn_gui::NotificationLabel notificationLabel;
    ControlBar controlBar;
    juce::vorn_gui::TipDisplayComponent tipDisplay;
    juce::vorn_gui::HyperlinkLabelRow linkRow;
    juce::vorn_gui::LabeledSuite::ComponentSuiteMap suiteMap;

private:
    /** The control suite of a parameter, where its kind places it. */
    juce::vorn_gui::LabeledSuite& suiteOf (const ModelTree::Parameter& parameter);

    /** Attaches a suite to its parameter: keyboard step and hint from the
        parameter's kind. */
    void wireSuite (juce::vorn_gui::LabeledSuite& suite, const ModelTree::Parameter& parameter);
    void wireStageLight (int stageIndex);
    void pushEveryLabel();
    bool stepFocusedSuite (int direction);

    /** The suite control that holds the keyboard focus, if any. */
    juce::Component* focusedSuiteControl() const;

    /** The component inside the editor that holds the keyboard focus. */
    juce::Component* focusedControl() const;

    /** Tab and shift+Tab: the next or previous control, wrapping. */
    bool moveFocus (bool forwards);

    /** Undo and redo are enabled only when there is something to undo or
        redo. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateHistoryButtons();

    void globalFocusChanged (juce::Component*) override { repaint(); }

    /** A value label's field clicked just before keeps the keyboard when
        the window hands it to another control on getting it back. */
    void focusGained (FocusChangeType) override { juce::vorn_gui::reclaimKeyboardFocus (*this); }
    void focusOfChildComponentChanged (FocusChangeType) override { juce::vorn_gui::reclaimKeyboardFocus (*this); }

    /** The standalone's window: its size hints are set again after every
        move, resize or showing. */
    void componentMovedOrResized (juce::Component& window, bool, bool) override;
    void componentVisibilityChanged (juce::Component& window) override;
    static void holdWindowSizeNowAndLater (juce::Component& window);

    /** The window whose keys the editor listens to. */
    juce::Component::SafePointer<juce::Component> keyWindow;

    /** Under the message-thread lock: shows the notice; false when the
        lock could not be had. */
    bool showNotice();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
