#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's shortcuts and the hints its controls carry. The hints that
// name a shortcut are built from the same description the shortcut is parsed
// from, so a hint always announces the key that is handled.

extern const juce::String undoKeyDescription;
extern const juce::String redoKeyDescription;
extern const juce::String saveKeyDescription;
extern const juce::String resetKeyDescription;

extern const juce::KeyPress undoKeyPress;
extern const juce::KeyPress redoKeyPress;
extern const juce::KeyPress saveKeyPress;
extern const juce::KeyPress resetKeyPress;

extern const juce::String helpText_companyLabel;
extern const juce::String helpText_productLabel;
extern const juce::String helpText_userGuideLabel;
extern const juce::String helpText_helpPageLabel;
extern const juce::String helpText_presetsDropdown;
extern const juce::String helpText_newButton;
extern const juce::String helpText_undoButton;
extern const juce::String helpText_redoButton;
extern const juce::String helpText_scrollLeftButton;
extern const juce::String helpText_scrollRightButton;
extern const juce::String helpText_reloadButton;
extern const juce::String helpText_randomPresetButton;

// The stage light's hint holds "<stage>", which the editor replaces with
// the stage number, as it does in the parameters' hints (a field of each
// parameter's row in ModelTree::kinds).
extern const juce::String helpText_stageIndicator;

/** A stage hint with its placeholder replaced by the stage number. */
juce::String stageHint (const juce::String& hint, int stageIndex);

/** The names the editor shows: the maker, and the product with its version
    as the subtitle carries it ("Palimpsester_v1-1-3"). */
extern const juce::String makerName;
extern const juce::String productSubtitle;
