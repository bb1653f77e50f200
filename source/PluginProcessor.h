#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vorn_dsp/vorn_dsp.h>
#include <vorn_gui/vorn_gui.h>

#include "ModelTree.h"
#include "ProductIdentity.h"
#include "PresetFormat.h"
#include "UserEditHistory.h"

/** The object the host talks to: buses, block processing and bypass, the
    parameter tree and the routing of its changes, and the state document. */
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::vorn_gui::FileServerManager::KeyMaker,
                        public juce::vorn_gui::PresetManager::PresetLoader,
                        public juce::vorn_gui::UserValueUpdater
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override { return product_identity::instanceName(); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void reset() override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    //==============================================================================
    // Programs: what hosts list in their own preset menus. Program 0,
    // "Default", is the defaults; programs 1 to 35 are the factory presets
    // in menu order. Choosing one loads it as the preset menu does (one
    // undoable step, shown by the selector); on any thread but the message
    // thread (a host's audio or state thread) the choice is left for the
    // message thread, which takes it within a tenth of a second.
    //
    // Except in the LV2 build, a last program stands for whatever else
    // is loaded: a user preset, or any preset once edited. It is the
    // current program then, and its name is what the preset box shows
    // ("Kick*"), so the host never names a preset whose values are not the
    // ones in use, and choosing a listed program, the one loaded last
    // included, always loads it: a VST3 host's choice reaches the plug-in
    // only when it differs from the current program. Choosing that last
    // program changes nothing. The LV2 build lists its presets in its
    // manifest and keeps no current program, so it has none.

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Parameter changes, label texts and typed values.

    /** Every parameter change, on whatever thread it arrives: writes the DSP
        argument, marks the loaded preset as modified and has the label
        rewritten on the message thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Message thread: builds a parameter's label text and hands it to the
        registered editor. */
    void callUpdateLabel (ModelTree::ArgType type, int stageIndex);

    /** Message thread: a typed or stepped value, in the parameter's units,
        set as one gesture. The ID may be canonical or the tree's own. */
    void userUpdateValue (const juce::String& parameterID, float value) override;

    /** Message thread: the wheel's notches on one parameter make one undo
        step. */
    void userWheelTurns (const juce::String& parameterID, bool begins) override;

    /** Message thread: switches stage `stageIndex` (1 to numStages) off, or back on
        at the mix it had; returns whether it was sounding. */
    bool togglePalimpsesterStageMix (int stageIndex);

    /** Message thread: delivers what changes on other threads left for the
        editor and the preset display. Runs from a timer while an editor is
        open. */
    void deliverPendingFeedback();

    /** Message thread: an editor opens, and takes the label texts; the
        feedback timer runs while it is open. */
    void attachEditor (juce::vorn_gui::LabelUpdater* editor);

    /** Message thread: an editor closes; another editor's registration is
        left alone. */
    void detachEditor (juce::vorn_gui::LabelUpdater* editor);

    bool isDeliveringFeedback() const noexcept { return feedbackTimer.isTimerRunning(); }

    //==============================================================================
    // The state document.

    void getStateData (juce::MemoryBlock& destination, bool includePresetInfo) override;
    bool setFromStateData (const void* data, int sizeInBytes) override;
    bool restoreStateData (const void* data, int sizeInBytes) override;
    void initDefault() override;
    void loadedPresetChanged() override;
    bool rewriteAsPresetState (const void* stateData, int sizeInBytes, juce::MemoryBlock& presetState) override;

    int create_BIT_SHIFT() const override { return presetBitShift; }

    //==============================================================================
    ModelTree tree;
    UserEditHistory userEdits { tree };
    std::atomic<float> savedStageMix[ModelTree::numStages];
    juce::vorn_gui::FileServerManager fileServerManager { product_identity::dataFolderPlace() };
    juce::vorn_gui::PresetManager presetManager;
    std::atomic<juce::vorn_gui::LabelUpdater*> labelUpdater { nullptr };
    juce::vorn_dsp::PalimpsesterMultistage<float, ModelTree::numStages> dsp { ModelTree::modeChoices };
    /** Raised by every applied state. The constructor's look at it always
        finds it false: no host can restore a state before construction ends. */
    std::atomic<bool> stateLoaded { false };
    std::atomic<bool> wasBypassed { false };

    /** The DSP runs in blocks of this many samples, whatever the host's. */
    static constexpr int internalBlockSize = 64;

private:
    static BusesProperties createBuses();

    /** Feeds the buffer through the FIFO; full internal blocks go through
        the effect, or through its dry line when `bypassed`. */
    void runThroughFifo (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    /** One internal block through the effect, or its dry line when
        `bypassed`; what comes out is always finite. */
    void processInternalBlock (juce::dsp::AudioBlock<float>& block, bool bypassed) noexcept;

    /** From the host's play head, on the audio thread: where the transport
        starts or really jumps (a locate, a loop), the effect starts afresh
        in step with the timeline (`timeline` decides). Without a play head,
        or while stopped, nothing happens. */
    void followTransport (const juce::AudioBuffer<float>& buffer, int channels, bool bypassed) noexcept;

    /** Starts the effect afresh at sample `time` of the host's timeline. */
    void restartAtTimeline (juce::int64 time, bool bypassed) noexcept;

    /** What a parameter drives, resolved once from its ID at construction,
        so that a change (on the audio thread, under automation) costs no
        string work. */
    struct ParameterRoute
    {
        juce::String liveId;
        const ModelTree::Parameter* parameter = nullptr;
    };

    const ParameterRoute* routeFor (const juce::String& liveId) const noexcept;

    /** Writes one parameter's plain value to the DSP argument it drives. */
    void writeToDsp (const ModelTree::Parameter& parameter, float value);

    /** Sets the parameter as one gesture, as the host records it. */
    static void setAsGesture (juce::RangedAudioParameter& parameter, float normalised);
    /** Sets the parameter as one gesture unless it has that value already;
        returns whether it did. */
    static bool setIfChanged (juce::RangedAudioParameter& parameter, float normalised);

    /** "Presence: 75.0%": the parameter's label name, its value as the
        tree holds it, and its unit. */
    juce::String labelText (const ModelTree::Parameter& parameter);

    /** Applies a state block; with `startsNewHistory` the undo history is
        cleared too (a host's restore), without it the history stays (a
        preset load's own step, done, undone or redone). */
    bool applyState (const void* data, int sizeInBytes, bool startsNewHistory);

    /** A restored state starts a new undo history, cleared on the message
        thread, which owns it. */
    void clearUndoHistoryOnMessageThread();

    /** Has the preset display show what the library has loaded, with the
        marker: at once on the message thread, from the feedback timer
        otherwise. */
    void showLoadedPreset();

    /** Tells the preset display of the flag: at once on the message thread,
        from the feedback timer otherwise. */
    void showPresetModified();

    /** Pending work for the message thread, one bit per parameter's label
        (its index in host order) and two for the preset display, set
        without blocking on any thread. */
    static constexpr juce::uint32 presetDisplayBit = 1u << 30;
    static constexpr juce::uint32 presetSelectionBit = 1u << 31;
    static constexpr int mostLabelBits = 30;
    static juce::uint32 labelBit (const ModelTree::Parameter& parameter) { return 1u << parameter.index; }
    void requestFeedback (juce::uint32 bits) { pendingFeedback.fetch_or (bits); }

    /** Fills the program list from the preset library, once. */
    void listPrograms();

    /** Message thread: loads program `index`. */
    void loadProgram (int index);

    /** The program that stands for a user or edited preset, or -1 where
        there is none. */
    int unlistedProgram() const;

    /** Message thread: tells the host when the current program has changed
        since it was last told (an edit turns a listed preset into the
        unlisted program). */
    void announceCurrentProgram();
    int announcedProgram = -1; // message thread

    /** The factory presets' ids and names, in program order; fixed at
        construction, so that hosts may ask on any thread. */
    std::vector<int> programPresetIds;
    juce::StringArray programNames;

    /** A program chosen off the message thread, or -1; taken by the timer. */
    std::atomic<int> pendingProgram { -1 };

    struct ProgramTimer : juce::Timer
    {
        explicit ProgramTimer (PluginProcessor& p) : processor (p) {}
        void timerCallback() override;
        PluginProcessor& processor;
    };

    /** Held by the program timer's callback while it loads, and by the
        destructor while it marks the processor as going: a host may destroy
        the processor on its own thread while the plug-in's message thread
        runs the callback (LV2 hosts), and the timer's own stop does not wait
        for a callback under way. */
    juce::CriticalSection programLock;
    bool going = false; // under programLock

    ProgramTimer programTimer { *this };

    struct FeedbackTimer : juce::Timer
    {
        explicit FeedbackTimer (PluginProcessor& p) : processor (p) {}
        void timerCallback() override { processor.deliverPendingFeedback(); }
        PluginProcessor& processor;
    };

    std::vector<ParameterRoute> routes;

    std::atomic<juce::uint32> pendingFeedback { 0 };
    FeedbackTimer feedbackTimer { *this };

    /** Serialises the state calls, which a host may make on its own thread,
        with each other; the preset library's fields have their own lock. */
    juce::CriticalSection stateLock;

    juce::vorn_dsp::FixedBlockFifo<float> fifo;

    /** Keeps the FIFO's position and contents whole when the host resets or
        prepares on another thread while processing. */
    juce::SpinLock fifoLock;

    // Audio thread, under `fifoLock`: what the host's transport does.
    juce::vorn_dsp::TimelineFollower timeline;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
