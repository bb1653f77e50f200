#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Type identifier of the parameter tree, and so the root element of the
    state document. */
extern const juce::Identifier treeIdentifier;

/** The automatable parameters of the plug-in and their naming scheme.

    Parameter IDs are "Mode", "Tone" and, per stage, the stage number followed
    by "- N Segs", "- Seg Size" or "- Seg Mix". These canonical IDs are what
    hosts, state documents and preset files see.

    LV2 names ports by symbols, which cannot hold the canonical IDs'
    characters: the LV2 build's ports carry LV2-safe IDs ("stage2_length"),
    and an instance made for LV2 registers those in its tree, as version
    1.1.3's LV2 build did; `liveId` and `canonicalId` translate at the
    boundaries, and everything beyond the tree speaks in canonical IDs only.
*/
namespace detail
{
/** Lets the undo manager be built before the tree whose history it keeps. */
struct UndoManagerHolder
{
    juce::UndoManager undoManager;
};
} // namespace detail

namespace juce::vorn_dsp
{
template <typename FloatType, int NumStages>
class PalimpsesterMultistage;
} // namespace juce::vorn_dsp

class ModelTree : private detail::UndoManagerHolder, public juce::AudioProcessorValueTreeState
{
public:
    using detail::UndoManagerHolder::undoManager;

    /** The kind of a parameter. The name and the numbering are fixed: the
        numbers also route label texts to the editor (`LabelUpdater`). */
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

    using Effect = juce::vorn_dsp::PalimpsesterMultistage<float, numStages>;

    /** What values a parameter takes. */
    enum class Values
    {
        continuous, // steps of 0.01
        whole,      // whole numbers
        choice      // one of `choices`, by index
    };

    /** Where a parameter's control stands in the editor. */
    enum class EditorPlace
    {
        stagePanel,   // a slider of its stage's panel, in row `panelRow`
        bottomToggle, // the bottom strip's toggle
        bottomSlider  // the bottom strip's slider
    };

    /** Everything that defines one kind of parameter, global or per stage.
        The layout, the IDs and their parsing, the LV2 names, the routing to
        the DSP, the label texts, the editor's wiring and the renderer's
        listing all come from `kinds`; adding a parameter is adding a row. */
    struct Kind
    {
        ArgType type;
        bool perStage;
        const char* idName;  // the ID ("Tone"), or per stage its suffix ("N Segs": "1- N Segs")
        const char* lv2Name; // the LV2 symbol, or per stage its suffix ("count": "stage1_count")
        float minimum, maximum;
        float firstStageDefault, otherStagesDefault; // a global kind's default is the first
        Values values;
        const std::vector<std::string>* choices; // the names of a choice's values
        float keyboardStep;                      // what an arrow key adds in the editor
        const char* labelName;                   // "Presence": the label reads "Presence: 75.0%"
        const char* unit;                        // after the value in labels
        int labelDecimals;
        void (*writeToDsp) (Effect&, int stageIndex, float plainValue); // stage index from 0; -1 for a global kind
        const char* hint;                                               // the editor's hint; "<stage>" stands for the stage number
        EditorPlace place;
        int panelRow;       // the row in a stage panel
        bool switchesStage; // its value 0 switches the stage off (the panel's light)
    };

    /** The kinds, in host order: the global ones, then those of each stage. */
    static const Kind kinds[];
    static const int numKinds;

    /** The row of `kinds` for a type; `Invalid` has none. */
    static const Kind* kind (ArgType type);

    /** Whether the type is one of the per-stage kinds. */
    static bool isPerStage (ArgType type);

    /** The kind whose value 0 switches a stage off, or null. */
    static const Kind* stageSwitch();

    /** One parameter: a kind, and for a per-stage kind its stage. */
    struct Parameter
    {
        const Kind* kind;
        int stage; // 1 to numStages; -1 for a global kind
        juce::String id;
        int index; // in host order
    };

    /** Every parameter, in host order: the global kinds, then stage by stage
        the per-stage kinds. */
    static const std::vector<Parameter>& parameters();

    /** The parameter of a kind and stage (-1 for a global kind), or null. */
    static const Parameter* find (ArgType type, int stage);

    /** The parameters in all. */
    static int numParameters() { return (int) parameters().size(); }

    /** The plain value a stored text gives the parameter of a canonical ID:
        the name of one of a choice's values (its index), or a decimal
        number for the others; nothing for anything else. */
    static std::optional<float> plainValueFromText (const juce::String& canonicalId, const juce::String& text);

    static const std::vector<std::string> modeChoices;

    /** The index of the mode choice with this name ("Series" 0, "Parallel"
        1), or -1. */
    static int modeIndexOf (const juce::String& choiceName);

    explicit ModelTree (juce::AudioProcessor& owner);
    ~ModelTree();

    // The two naming functions keep the names hosts' sessions were built
    // against: "type to string" makes a per-stage ID, "index from string"
    // parses an ID into its kind and stage.

    /** Builds a per-stage ID: the stage number, "- ", then the kind's name
        ("N Segs"; empty for the global kinds). */
    static juce::String ArgType_toString (ArgType type, int stageIndex);

    /** Parses a canonical ID into its kind and 1-based stage (-1 for the
        global kinds): a per-stage kind by the end of the ID (case counts),
        a global kind by the whole ID (case ignored). Names no parameter:
        `Invalid`, stage -1. */
    static void ArgType_index_fromString (const juce::String& parameterID, ArgType& type, int& stageIndex);

    /** The canonical IDs in host order. */
    static const juce::StringArray& canonicalIds();

    /** The LV2 symbol of a canonical ID. */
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
