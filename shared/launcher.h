// The seam behind starting programs, documents and folders: the real launcher
// starts them on the desktop, tests use a double that records the calls.
#pragma once

#include <string>

namespace shared {

// The show mode every caller passes: the window in its current size and position.
inline constexpr int kShowNormal = 5;
// startFile's result when nothing is there to open the file with.
inline constexpr int kNoAssociation = 31;

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Result greater than 32 on success; 32 or less is an error code (kNoAssociation:
  // nothing to open it with). "notepad.exe" stands for the desktop's text editor and
  // "wordpad.exe" for a word processor. The parameter text is one argument, never
  // passed through a shell.
  virtual int startFile(const std::string& file, const std::string& parameters,
                        const std::string& directory, int showMode) = 0;
  // Shows the folder in the desktop's file manager.
  virtual void exploreFolder(const std::string& folder) = 0;
};

void SetLauncher(Launcher* launcher);
Launcher& CurrentLauncher();

}  // namespace shared
