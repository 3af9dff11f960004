// The settings: twelve numbered text lines kept in the settings file beside the
// program (IniFileName), read once at start and written once at program end.
//   0 name of the definition shown last      6-9 run dialog left, top, width, height
//   1-3 definition dialog left, top, width   10 run dialog "Programm nach Kopiervorgang beenden"
//   4-5 main window left, top                11 run dialog "Verzeichnisdatum berücksichtigen"
// Numbers are decimal texts of signed 32-bit integers; flags "1" or "0". Lines after
// line 11 are kept unchanged and written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/grundprc.h"

constexpr size_t kSettingsLineCount = 12;

class toptionen {
 public:
  // Twelve lines "0".
  toptionen();

  // Replaces the lines by those of the file when it exists, then fills up to twelve
  // lines with "0". False when the file exists but cannot be read: the lines stay as
  // they were.
  bool init(const std::string& path = IniFileName());
  // Writes all lines, each ended by CR LF, replacing the file atomically.
  // Returns 0 or an error code (errorcodes.h).
  int32_t SaveToFile(const std::string& path = IniFileName()) const;

  // Line breaks in the name are stored as blanks, so they cannot shift the lines.
  void SetLastBackup(const std::string& name);
  // name := line 0; true when it is not empty.
  bool GetLastBackup(std::string& name) const;

  // The integer getters read their lines as whole numbers (optional sign, decimal
  // digits, signed 32-bit). A line that holds anything else is reported to the user,
  // reads as 0 and is set to "0", so it is reported once and repaired at the next save.
  void Setneuformpos(int32_t left, int32_t top, int32_t width);
  void Getneuformpos(int32_t& left, int32_t& top, int32_t& width);
  void SetMainFormPos(int32_t left, int32_t top);
  void GetMainFormPos(int32_t& left, int32_t& top);
  void SetKopFormPos(int32_t left, int32_t top, int32_t width, int32_t height);
  void GetKopFormPos(int32_t& left, int32_t& top, int32_t& width, int32_t& height);

  // Line 10; true exactly when it is "1".
  void SetCB1(bool flag);
  bool GetCB1() const;
  // Line 11; true exactly when it is "1".
  void SetCheckDirDate(bool flag);
  bool GetCheckDirDate() const;

 private:
  void SetInteger(size_t line, int32_t value);
  int32_t GetInteger(size_t line);
  void SetFlag(size_t line, bool flag);
  bool GetFlag(size_t line) const;

  std::vector<std::string> lines_;
};

// The program's one settings store, from main window creation to main window close.
extern std::unique_ptr<toptionen> Optionen;
