#include "shared/widgets/desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QMimeDatabase>

#include "shared/boxpresenter.h"
#include "shared/launcher.h"
#include "shared/widgets/desktoplauncher.h"
#include "shared/widgets/messageboxes.h"

using namespace shared;
using namespace widgets;

namespace {

QString GermanCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

}  // namespace

TEST(DesktopSession, InstallsTheRealSeamsTheTitleAndGermanQtTexts) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  {
    DesktopSession session(*app, "Arkivo");
    EXPECT_NE(dynamic_cast<QtBoxPresenter*>(&CurrentBoxPresenter()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopLauncher*>(&CurrentLauncher()), nullptr);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Arkivo"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("arkivo"));
    EXPECT_EQ(GermanCancel(), QStringLiteral("Abbrechen"));
  }
  EXPECT_EQ(GermanCancel(), QStringLiteral("Cancel"));
}

// The programs are German whatever the user's locale: the session makes German
// (Germany) the default locale, so Qt's controls write German dates and type names,
// and gives back the locale it found when it ends.
TEST(DesktopSession, MakesGermanTheDefaultLocaleForItsTime) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  const QLocale before;
  {
    DesktopSession session(*app, "Arkivo");
    EXPECT_EQ(QLocale().name(), QStringLiteral("de_DE"));
    EXPECT_EQ(QLocale().toString(QDate(2023, 12, 15), QLocale::ShortFormat),
              QStringLiteral("15.12.23"));
    EXPECT_EQ(QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment(),
              QStringLiteral("Einfaches Textdokument"));
  }
  EXPECT_EQ(QLocale(), before);
}
