#include "shared/widgets/filedialogs.h"

#include <QFileDialog>

#include "shared/widgets/qtext.h"

namespace widgets {

namespace {

class QtFileDialogs : public FileDialogs {
 public:
  bool PickFolder(QWidget* parent, const std::string& caption, std::string& folder) override {
    QString chosen = QFileDialog::getExistingDirectory(parent, ToQString(caption));
    if (chosen.isEmpty()) return false;
    folder = ToStdString(chosen);
    return true;
  }

  std::vector<std::string> PickFiles(QWidget* parent, const std::string& directory) override {
    std::vector<std::string> files;
    for (const QString& file :
         QFileDialog::getOpenFileNames(parent, QString(), ToQString(directory)))
      files.push_back(ToStdString(file));
    return files;
  }
};

QtFileDialogs qtDialogs;
FileDialogs* current = nullptr;

}  // namespace

void SetFileDialogs(FileDialogs* dialogs) { current = dialogs; }

FileDialogs& CurrentFileDialogs() { return current ? *current : qtDialogs; }

}  // namespace widgets
