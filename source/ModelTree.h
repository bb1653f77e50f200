#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Type identifier of the parameter tree, and so the root element of the
    state document. */
extern const juce::Identifier treeIdentifier;

/** The eleven automatable parameters of the plug-in and their naming scheme.

    Parameter IDs are "Mode", "Tone" and, per stage, the stage number followed
    by "- N Segs", "- Seg Size" or "- Seg Mix". These canonical IDs are what
    hosts, state documents and preset files see.

    The LV2 wrapper turns every ID into a Turtle name by replacing each
    character that cannot stand there with "_", which makes the three stages'
    IDs collide. An instance created by the LV2 wrapper therefore registers
    LV2-safe IDs ("stage2_length") in the tree; `liveId` and `canonicalId`
    translate at the boundaries, and everything beyond the tree speaks in
    canonical IDs only.
*/
namespace detail
{
/** Lets the undo manager be built before the tree whose history it keeps. */
struct UndoManagerHolder
{
    juce::UndoManager undoManager;
};
} // namespace detail

class ModelTree : private detail::UndoManagerHolder, public juce::AudioProcessorValueTreeState
{
public:
    using detail::UndoManagerHolder::undoManager;

    enum ArgType
    {
        NSegs = 0,
        SegSize,
        SegMix,
        Tone,
        Mode,
        Invalid
    };

    /** The effect's stages, numbered 1 to numStages in IDs and labels. */
    static constexpr int numStages = 3;

    /** The kinds of parameter each stage has: NSegs, SegSize, SegMix. */
    static constexpr int kindsPerStage = 3;

    /** What defines one per-stage kind; `stageKinds` holds them in ArgType
        order, and the layout, the IDs, the LV2 names, the editor's keyboard
        steps and the DSP's sizing limits all come from it. */
    struct StageKind
    {
        ArgType type;
        const char* idSuffix; // "N Segs": the ID is "1- N Segs"
        const char* lv2Name;  // "count": the LV2 ID is "stage1_count"
        float minimum, maximum;
        float firstStageDefault, otherStagesDefault;
        bool whole;         // an integer parameter
        float keyboardStep; // what an arrow key adds in the editor
    };

    static const StageKind stageKinds[kindsPerStage];

    /** The entry of `stageKinds` for a per-stage type. */
    static const StageKind& stageKind (ArgType type) { return stageKinds[(int) type]; }

    /** Whether the type is one of the per-stage kinds (they come first). */
    static constexpr bool isPerStage (ArgType type) { return (int) type >= 0 && (int) type < kindsPerStage; }

    /** The parameters in all: every stage's kinds, Tone and Mode. */
    static constexpr int numParameters = numStages * kindsPerStage + 2;

    static const std::vector<std::string> modeChoices;

    /** The index of the mode choice with this name ("Series" 0, "Parallel"
        1), or -1. */
    static int modeIndexOf (const juce::String& choiceName);

    explicit ModelTree (juce::AudioProcessor& owner);
    ~ModelTree();

    /** Builds a per-stage ID: the stage number, "- ", then the kind name
        ("N Segs", "Seg Size", "Seg Mix"; empty for the global kinds). */
    static juce::String ArgType_toString (ArgType type, int stageIndex);

    /** Parses a canonical ID into its kind and 1-based stage (-1 for the
        global kinds). Names no parameter: `Invalid`, stage -1. */
    static void ArgType_index_fromString (const juce::String& parameterID, ArgType& type, int& stageIndex);

    /** The canonical IDs in host order. */
    static const juce::StringArray& canonicalIds();

    /** The ID the LV2 wrapper uses for a canonical ID. */
    static juce::String lv2SafeId (const juce::String& canonical);

    /** The ID this instance's tree uses for a canonical ID, and back. IDs that
        name no parameter are returned unchanged. */
    juce::String liveId (const juce::String& canonical) const;
    juce::String canonicalId (const juce::String& live) const;

    /** The parameter of a canonical ID, or nullptr. */
    juce::RangedAudioParameter* parameter (const juce::String& canonical) const;

    /** Rewrites the "id" of every "PARAM" child of a state tree. */
    juce::ValueTree withCanonicalIds (juce::ValueTree document) const;
    juce::ValueTree withLiveIds (juce::ValueTree document) const;

    bool usesLv2SafeIds() const noexcept { return lv2SafeIds; }

private:
    ModelTree (juce::AudioProcessor& owner, bool useLv2SafeIds);

    juce::ValueTree withIdsMapped (juce::ValueTree document, bool toCanonical) const;

    const bool lv2SafeIds;
};
