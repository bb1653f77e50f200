/*
 * Defines the editor's shortcut descriptions and the key presses parsed from them, the hint texts
 * its controls show, and the maker and product names taken from the product identity.
 */
#include "EditorTexts.h"
#include "WebPages.h"
#include "../ProductIdentity.h"

// Built in this order at load time: the key presses and the hints below
// use the descriptions above them.
const juce::String undoKeyDescription ("ctrl+z");
const juce::String redoKeyDescription ("ctrl+shift+z");
const juce::String saveKeyDescription ("ctrl+s");
const juce::String resetKeyDescription ("ctrl+r");

const juce::KeyPress undoKeyPress = juce::KeyPress::createFromDescription (undoKeyDescription);
const juce::KeyPress redoKeyPress = juce::KeyPress::createFromDescription (redoKeyDescription);
const juce::KeyPress saveKeyPress = juce::KeyPress::createFromDescription (saveKeyDescription);
const juce::KeyPress resetKeyPress = juce::KeyPress::createFromDescription (resetKeyDescription);

// The company hint names the maker's domain as web_pages reports it when this string is built.
const juce::String helpText_companyLabel ("Go to " + web_pages::makerDomain());
const juce::String helpText_productLabel ("Go to Palimpsester main page.");
const juce::String helpText_userGuideLabel ("Go to user guide page.");
const juce::String helpText_helpPageLabel ("Go to support page.");
const juce::String helpText_presetsDropdown ("Save (" + saveKeyDescription + ") and load presets.");
// The reset-to-default hint quotes the reset shortcut, and the undo and redo hints quote theirs,
// all from the description strings above.
const juce::String helpText_newButton ("Reset to default (" + resetKeyDescription + ").");
const juce::String helpText_undoButton ("Undo action (" + undoKeyDescription + ").");
const juce::String helpText_redoButton ("Redo action (" + redoKeyDescription + ").");
const juce::String helpText_scrollLeftButton ("Previous preset.");
const juce::String helpText_scrollRightButton ("Next preset.");
const juce::String helpText_reloadButton ("Reload current preset.");
const juce::String helpText_randomPresetButton ("Random preset.");
const juce::String helpText_stageIndicator ("Indicates if stage <stage> is active.");

// Replaces every "<stage>" in the hint, and returns a hint without the placeholder unchanged. For
// example, with stage 2, the stage light's hint becomes "Indicates if stage 2 is active."
juce::String stageHint (const juce::String& hint, int stageIndex)
{
    return hint.replace ("<stage>", juce::String (stageIndex));
}

const juce::String makerName (product_identity::maker());
const juce::String productSubtitle (product_identity::versionedName());
