// What a backup run shows and asks through its dialog. The run dialog implements it;
// the run calls it at the moments of its algorithm.
#pragma once

#include <string>

namespace engine {

class RunDisplay {
 public:
  virtual ~RunDisplay() = default;

  // The grid: rows 1 to rowCount() (row 0 is the header row). Column 0 holds the
  // source directory, column 1 its target directory, column 2 the row's result cell.
  virtual int rowCount() const = 0;
  virtual std::string sourceDirectory(int row) const = 0;
  virtual std::string targetDirectory(int row) const = 0;
  virtual void setResultCell(int row, const std::string& text) = 0;

  // The current-file text and the count text (three lines joined by "\r"); each is
  // drawn at once. The current-file text changes with every file: painting each one
  // would cost more than the copy, so a display paints at most at the screen's frame
  // rate.
  virtual void setCurrentFileText(const std::string& text) = 0;
  virtual void setCountText(const std::string& text) = 0;

  // Start controls hidden, animation shown and playing, close button disabled,
  // "Abbrechen" enabled, current-file text shown; drawn at once.
  virtual void switchToRunning() = 0;
  // Current-file text hidden, animation stopped and hidden, close button enabled,
  // "Abbrechen" disabled. The run's RunMessages hold all its error lines then, before
  // the report frames them.
  virtual void switchToFinished() = 0;

  // Lets pending window messages run. A click on "Abbrechen" takes effect here: it
  // sets the run's RunStatus to 999. Called before every directory entry, so tens of
  // thousands of times a second: a display keeps it cheap (letting the messages run
  // at most about once a millisecond costs the user nothing).
  virtual void pump() = 0;

  // The check box "Verzeichnisdatum berücksichtigen".
  virtual bool checkDirDate() const = 0;
  // The check box "Programm nach Kopiervorgang beenden".
  virtual bool quitOptionOn() const = 0;
  virtual void switchOffQuitOption() = 0;
  // Closes the dialog with the modal result 3, so that the program ends.
  virtual void closeSoThatProgramEnds() = 0;

  // The definition's name as the dialog's name label shows it.
  virtual std::string definitionName() const = 0;
};

}  // namespace engine
