/*
 * Turns error numbers into texts and hands texts to the current BoxPresenter. ShowErrorCode gets
 * its text through GetErrorText, which looks it up in TableText, and then shows it with ShowNote.
 * ErrorFileName is the shared state: the copying code fills it, some of the texts include it, and
 * GetErrorText empties it, so a name serves one lookup only.
 */
#include "shared/errorbox.h"

#include <cstdlib>
#include <optional>

#include "shared/boxpresenter.h"
#include "shared/textutil.h"

using namespace shared;

std::string ErrorFileName;

namespace {

// The code in decimal digits, without sign.
std::string CodeDigits(int32_t code) { return std::to_string(std::llabs(code)); }

// The table's text for a code; empty optional for a code that is not in the table.
std::optional<std::string> TableText(int32_t code) {
  const std::string digits = CodeDigits(code);
  const std::string& name = ErrorFileName;
  switch (code) {
    case 0:
      return digits + " The operating system is out of memory or resources.";
    case 2:
      return "Die Datei oder das Verzeichnis wurde nicht gefunden.";
    case 3:
      return "Das Verzeichnis wurde nicht gefunden.";
    case 5:
      return "Auf die Datei " + name + " ist kein Zugriff möglich.";
    case 8:
      return digits + " There was not enough memory to complete the operation.";
    case 11:
      return digits + " The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 19:
      return "Fehler: " + name + " ist schreibgeschützt.";
    case 21:
      return "Das Gerät ist nicht bereit.";
    case 26:
      return digits + " A sharing violation occurred.";
    case 27:
      return digits + " The filename association is incomplete or invalid.";
    case 29:
      return digits + " The DDE transaction failed.";
    case 30:
      return digits +
             " The DDE transaction could not be completed because other DDE transactions"
             " were being processed.";
    case 31:
      return digits + " There is no application associated with the given filename extension.";
    case 32:
      return name + "\r" +
             "Auf die Zieldatei ist kein Zugriff möglich. Sie ist vermutlich in Bearbeitung.";
    case 80:
      // The name brings its own trailing blank, so none stands before "existiert"; with an empty
      // name the sentence still reads "Die Datei existiert bereits."
      return "Die Datei " + name + "existiert bereits.";
    case 112:
      return "Der Datenträger ist voll.";
    case 267:
      return "Verzeichnis-Fehler";
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string ApplyLineBreakRule(const std::string& text) {
  // Counted before a break is added, so a second pass over a short text would add more. Exactly 50
  // characters get one break, exactly 100 none.
  const size_t length = CharCount(text);
  if (length < 50) return "\r\r" + text;
  if (length < 100) return "\r" + text;
  return text;
}

void ShowInfo(const std::string& text, bool beep) {
  const std::string shown = ApplyLineBreakRule(text);
  BoxPresenter& presenter = CurrentBoxPresenter();
  if (beep) presenter.beep();
  presenter.showInformation(shown);
}

void ShowNote(const std::string& text) {
  CurrentBoxPresenter().showPlain(ApplyLineBreakRule(text));
}

bool AskYesNo(const std::string& text, Answer defaultAnswer) {
  return CurrentBoxPresenter().askQuestion(text, defaultAnswer);
}

void GetErrorText(int32_t code, std::string& text) {
  if (std::optional<std::string> known = TableText(code)) {
    text = *known;
  } else {
    text.clear();
    ShowNote(CodeDigits(code) + ": Unbekannter Fehlercode");
  }
  // Emptied only now, since TableText needs the name for its result.
  ErrorFileName.clear();
}

std::string ShowErrorCode(int32_t code) {
  // For a code outside the table GetErrorText has shown its note and left no text.
  std::string text;
  GetErrorText(code, text);
  // Empty marks an unknown code, as no text in the table is empty. The wording repeats the note in
  // GetErrorText and must change together with it.
  if (text.empty()) return CodeDigits(code) + ": Unbekannter Fehlercode";
  ShowNote(text);
  return text;
}
