#include "shared/widgets/filedialogs.h"

#include <QFileDialog>

namespace {

class QtFileDialogs : public FileDialogs {
 public:
  bool PickFolder(QWidget* parent, const std::string& caption, std::string& folder) override {
    QString chosen = QFileDialog::getExistingDirectory(parent, QString::fromStdString(caption));
    if (chosen.isEmpty()) return false;
    folder = chosen.toStdString();
    return true;
  }

  std::vector<std::string> PickFiles(QWidget* parent, const std::string& directory) override {
    std::vector<std::string> files;
    for (const QString& file :
         QFileDialog::getOpenFileNames(parent, QString(), QString::fromStdString(directory)))
      files.push_back(file.toStdString());
    return files;
  }
};

QtFileDialogs qtDialogs;
FileDialogs* current = nullptr;

}  // namespace

void SetFileDialogs(FileDialogs* dialogs) { current = dialogs; }

FileDialogs& CurrentFileDialogs() { return current ? *current : qtDialogs; }
