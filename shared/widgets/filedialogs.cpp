#include "shared/widgets/filedialogs.h"

#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <algorithm>

#include "shared/widgets/filedetails.h"
#include "shared/widgets/qtext.h"

namespace widgets {

namespace {

// Room in a title bar beside its caption: the window's icon and buttons.
constexpr int kTitleBarButtons = 160;

// The caption stands in the title bar, which the window manager cuts to the window's
// width: the dialog is made wide enough for it (in a bold face, as title bars have it),
// as far as the screen allows.
void KeepCaptionWhole(QDialog& dialog) {
  QFont title = dialog.font();
  title.setBold(true);
  int needed = QFontMetrics(title).horizontalAdvance(dialog.windowTitle()) + kTitleBarButtons;
  if (const QScreen* screen = dialog.screen())
    needed = std::min(needed, screen->availableGeometry().width());
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), needed));
}

// Qt's dialogs with their files' sizes and times in the default locale (a dialog of
// the desktop's own follows the desktop instead).
class QtFileDialogs : public FileDialogs {
 public:
  bool PickFolder(QWidget* parent, const std::string& caption, std::string& folder) override {
    QFileDialog dialog(parent, ToQString(caption));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    KeepCaptionWhole(dialog);
    const QStringList chosen = Picked(dialog);
    if (chosen.isEmpty()) return false;
    folder = ToStdString(chosen.first());
    return true;
  }

  std::vector<std::string> PickFiles(QWidget* parent, const std::string& directory) override {
    QFileDialog dialog(parent, QString(), ToQString(directory));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> files;
    for (const QString& file : Picked(dialog)) files.push_back(ToStdString(file));
    return files;
  }

 private:
  // The paths chosen in the modal dialog; none when it was cancelled.
  static QStringList Picked(QFileDialog& dialog) {
    dialog.setProxyModel(new FileDetailsInDefaultLocale(&dialog));
    if (dialog.exec() != QDialog::Accepted) return QStringList();
    return dialog.selectedFiles();
  }
};

QtFileDialogs qtDialogs;
FileDialogs* current = nullptr;

}  // namespace

void SetFileDialogs(FileDialogs* dialogs) { current = dialogs; }

FileDialogs& CurrentFileDialogs() { return current ? *current : qtDialogs; }

}  // namespace widgets
