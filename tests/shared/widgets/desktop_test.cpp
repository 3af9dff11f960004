#include "shared/widgets/desktop.h"

#include <gtest/gtest.h>

#include <QApplication>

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
