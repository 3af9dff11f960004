/*
 * Turns message boxes and questions into single lines on the error stream through WriteLine, which
 * clears the progress line first, and answers questions with no.
 */
#include "arkivo/cli/consolepresenter.h"

namespace cli {

void ConsolePresenter::showInformation(const std::string& text) {
  WriteLine(progress_, errors_, OneLine(text));
}

void ConsolePresenter::showPlain(const std::string& text) {
  WriteLine(progress_, errors_, OneLine(text));
}

bool ConsolePresenter::askQuestion(const std::string& text, shared::Answer /*defaultAnswer*/) {
  WriteLine(progress_, errors_, OneLine(text) + " Nein (ohne Rückfrage)");
  return false;
}

}  // namespace cli
