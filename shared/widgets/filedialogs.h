// The seam behind the folder browser and the file-open dialog: the real dialogs are
// Qt's, tests install a double that answers from a script.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace widgets {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Modal folder browser with the caption above the folder tree (Qt's in its title bar,
  // the dialog wide enough for it) and no folder preselected; true and the chosen
  // folder's full path, false when cancelled.
  virtual bool PickFolder(QWidget* parent, const std::string& caption, std::string& folder) = 0;
  // Modal file-open dialog starting in the directory (none when empty); several files
  // can be picked. The picked files' full paths; empty when cancelled.
  virtual std::vector<std::string> PickFiles(QWidget* parent, const std::string& directory) = 0;
};

// The dialogs in use: Qt's unless a double is set; nullptr restores Qt's.
void SetFileDialogs(FileDialogs* dialogs);
FileDialogs& CurrentFileDialogs();

}  // namespace widgets
