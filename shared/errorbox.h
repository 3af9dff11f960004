// Short modal boxes and the texts of the system's error codes.
//
// One rule for failures:
// - A box shows the system's own German texts, and only while a user waits: in the
//   windows and in the core steps they call (a run, a check, a completion, a number of
//   the settings file, ParseDate, ParseTime, OpenTextFile). A failure the user must
//   know of or decide on ends in one box, shown by the code that knows what it means.
// - Code below that shows nothing and returns a code: 0 for success, else the
//   system's error number (platform/errorcodes.h), which GetErrorText turns into its
//   text. Where nobody may be asked at that moment, the caller keeps the text instead:
//   the run writes it as a line of its log. Functions that only look for something
//   return false or nothing found, as their headers say.
// - A failure that no box shows and no caller gets is logged as one line on the
//   standard error: a program the launcher could not start, fegro's list left unsaved.
//   Window code logs through Qt's logging, the core through std::cerr.
// Nothing fails silently unless its header says so.
#pragma once

#include <cstdint>
#include <string>

#include "shared/boxpresenter.h"

// Target path plus one blank of the last copy attempt that has not succeeded.
extern std::string ErrorFileName;

// Leading line breaks for short texts: under 50 characters two "\r", under 100 one.
std::string ApplyLineBreakRule(const std::string& text);

// ShowInfo and ShowNote apply the line-break rule; AskYesNo shows its text as it is.
// "&Ja" is the default answer of a question unless the caller names "&Nein" (a question
// whose "Ja" would delete what the user cannot get back).
void ShowInfo(const std::string& text, bool beep);
void ShowNote(const std::string& text);
bool AskYesNo(const std::string& text, shared::Answer defaultAnswer = shared::Answer::kYes);
// The table's text for the code, naming ErrorFileName where the text has a file. For a
// code outside the table the text is left empty and the note "<code>: Unbekannter
// Fehlercode" is shown at once. ErrorFileName is emptied in both cases.
void GetErrorText(int32_t code, std::string& text);
// GetErrorText's text in a plain box (only its note for a code outside the table); gives
// back what the box said, without its line breaks in front.
std::string ShowErrorCode(int32_t code);
