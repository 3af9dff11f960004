#include "shared/widgets/desktop.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "shared/widgets/desktoplauncher.h"
#include "shared/widgets/logging.h"
#include "shared/widgets/messageboxes.h"

namespace widgets {

using namespace shared;

struct DesktopSession::Parts {
  explicit Parts(const QString& title) : presenter(title) {}
  QLocale previousLocale;
  QTranslator translator;
  QtBoxPresenter presenter;
  DesktopLauncher launcher;
};

void InstallQtGermanTranslation(QTranslator& translator) {
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (translator.load(QStringLiteral("qtbase_de"), translations)) {
    QCoreApplication::installTranslator(&translator);
  } else {
    qCWarning(lcWidgets) << "Qt's German translation qtbase_de is missing in" << translations;
  }
}

DesktopSession::DesktopSession(QApplication& app, const char* title)
    : parts_(std::make_unique<Parts>(QString::fromUtf8(title))) {
  // The programs are German whatever the user's locale, in Qt's own controls too
  // (their dates and file type names; file sizes and times see filedetails.h).
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  InstallQtGermanTranslation(parts_->translator);
  // The application name, not the display name: Qt would append a display name to
  // every window caption.
  app.setApplicationName(QString::fromUtf8(title));
  // The desktop entry and the icon are named after the program file ("arkivo"), so the
  // desktop links the windows to the entry and shows the installed icon.
  const QString programName = QString::fromUtf8(title).toLower();
  QGuiApplication::setDesktopFileName(programName);
  QGuiApplication::setWindowIcon(QIcon::fromTheme(programName));
  SetBoxPresenter(&parts_->presenter);
  SetLauncher(&parts_->launcher);
}

DesktopSession::~DesktopSession() {
  SetBoxPresenter(nullptr);
  SetLauncher(nullptr);
  QCoreApplication::removeTranslator(&parts_->translator);
  QLocale::setDefault(parts_->previousLocale);
}

}  // namespace widgets
