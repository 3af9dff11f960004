// What a backup check shows through its dialog. The check dialog implements it; the
// check calls it at the moments of its algorithm.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class CheckDisplay {
 public:
  virtual ~CheckDisplay() = default;

  // The grid: rows 1 to rowCount() (row 0 is the header row). Column 0 holds the
  // source directory, column 1 its target directory, column 2 the row's result.
  virtual int rowCount() const = 0;
  virtual std::string sourceDirectory(int row) const = 0;
  virtual std::string targetDirectory(int row) const = 0;
  virtual void setRowResult(int row, const std::string& text) = 0;

  // The definition's name as the dialog's name label shows it.
  virtual std::string definitionName() const = 0;

  // "Verzeichnis:", "Anzahl Dateien", "Zu kopieren:" and "Zieldateien". Each is
  // drawn at once; the directory text changes with every directory, so a display
  // paints at most at the screen's frame rate.
  virtual void setDirectoryText(const std::string& text) = 0;
  virtual void setSourceTotal(int32_t total) = 0;
  virtual void setCopyTotals(int32_t toCopy, int32_t found) = 0;
  // "Fehlende Dateien": red when the backup lacks something (complete false), green
  // otherwise.
  virtual void setMissingFigure(int32_t missing, bool complete) = 0;

  // Animation shown and playing, "Abbrechen" enabled; drawn at once.
  virtual void switchToRunning() = 0;
  // "Details" enabled, "Abbrechen" disabled, animation stopped and hidden.
  virtual void switchToFinished() = 0;

  // Lets pending window messages run; a click on "Abbrechen" takes effect here. Called
  // before every directory entry: a display keeps it cheap (at most about once a
  // millisecond).
  virtual void pump() = 0;
};

}  // namespace engine
