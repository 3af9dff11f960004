/*
 * Runs the scan dialog and the scanner that drives it over small temporary folders, and checks the
 * dialog's texts, its visibility and how its button ends a scan. Each scanning test builds a
 * Tfscan first and hands it to a tScanDir; the labels keep their last texts after the dialog
 * hides, so they are read once Scan has returned. What holds during a scan is reached by a zero
 * timer queued before the call, because Scan blocks until it ends and runs the waiting events
 * itself.
 */
#include "shared/widgets/fdirscan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/tempdir.h"

namespace {

// A missing control is reported by FindControl as a non-fatal failure and comes back as nullptr,
// so a test that dereferences the result at once would crash right after the report.
template <typename T>
T* Control(const QWidget& window, const char* name) {
  return FindControl<T>(window, name);
}

TEST(TfscanTest, WindowAsDesigned) {
  Tfscan dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Verzeichnisse durchsuchen ..."));
  EXPECT_EQ(dialog.size(), QSize(306, 123));
  EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(186, 217, 254));
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(Control<QLabel>(dialog, "Label1")->text(), QStringLiteral("Suche läuft in ..."));
  auto* button = Control<QPushButton>(dialog, "Button1");
  EXPECT_EQ(button->text(), QStringLiteral("Abbrechen"));
  EXPECT_EQ(button->geometry(), QRect(116, 88, 75, 25));
}

TEST(TfscanTest, ShowsDirectoryAndCountWhileScanningAndHidesAfterwards) {
  TempDir dir;
  dir.writeFile("a.txt", "");
  dir.writeFile("b.doc", "");
  Tfscan dialog;
  tScanDir scanner(dialog);
  std::string extensions;
  EXPECT_EQ(scanner.Scan(dir.path(), "*.*", extensions, true), tScanDir::kComplete);
  auto* directory = Control<QLabel>(dialog, "Label2");
  EXPECT_EQ(directory->text(), QString::fromStdString(dir.path()));
  EXPECT_EQ(Control<QLabel>(dialog, "Label3")->text(), QStringLiteral("2 Dateien"));
  EXPECT_FALSE(dialog.isVisible());

  // At the next show the directory of the last scan is gone before the walk begins.
  bool seenVisible = false;
  // This start value differs from the expected empty text, so a callback that never runs fails the
  // test instead of passing it unnoticed.
  QString seenDirectory = QStringLiteral("not looked at");
  // Fires inside the Scan below, not here; the captured locals are references and must stay alive
  // until that call has returned.
  QTimer::singleShot(0, [&] {
    seenVisible = dialog.isVisible();
    seenDirectory = directory->text();
  });
  scanner.Scan(dir.path(), "*.*", extensions, true);
  EXPECT_TRUE(seenVisible);
  EXPECT_EQ(seenDirectory, QString());
}

// The count names one file in the singular.
TEST(TfscanTest, TheCountOfOneFileIsInTheSingular) {
  struct Case {
    std::vector<std::string> files;
    QString shown;
  } cases[] = {{{"a.txt"}, QStringLiteral("1 Datei")},
               {{"a.txt", "b.txt", "c.txt"}, QStringLiteral("3 Dateien")}};
  for (const Case& c : cases) {
    // Folder, dialog and scanner are new for each case, so a count cannot carry over from the case
    // before.
    TempDir dir;
    for (const std::string& file : c.files) dir.writeFile(file, "");
    Tfscan dialog;
    tScanDir scanner(dialog);
    std::string extensions;
    ASSERT_EQ(scanner.Scan(dir.path(), "*.*", extensions, true), tScanDir::kComplete);
    EXPECT_EQ(Control<QLabel>(dialog, "Label3")->text(), c.shown);
  }
}

TEST(TfscanTest, AbbrechenStopsTheScanAtTheNextDirectory) {
  TempDir dir;
  dir.writeFile("a.txt", "");
  // The subfolder gives the scan a second directory to enter, which is where the waiting click
  // takes effect.
  dir.writeFile("unter/b.doc", "");
  Tfscan dialog;
  tScanDir scanner(dialog);
  // The click waits in the queue until the scan lets messages run.
  QTimer::singleShot(0, Control<QPushButton>(dialog, "Button1"), &QPushButton::click);
  std::string extensions;
  EXPECT_EQ(scanner.Scan(dir.path(), "*.*", extensions, true), tScanDir::kCancelled);
  // A cancelled scan still hands out what it gathered: the string was empty before the call.
  EXPECT_EQ(extensions, ".*");
  EXPECT_FALSE(dialog.isVisible());
}

TEST(TfscanTest, LongDirectoryIsShortenedToTheLabelWidth) {
  TempDir dir;
  std::string deep = dir.path() + "/" + std::string(60, 'v') + "/" + std::string(60, 'w');
  // makeDir gets the path relative to the temporary folder, so the folder's own path and the slash
  // after it (the + 1) are cut off.
  dir.makeDir(deep.substr(dir.path().size() + 1));
  Tfscan dialog;
  tScanDir scanner(dialog);
  std::string extensions;
  scanner.Scan(deep, "*.*", extensions, false);
  auto* label = Control<QLabel>(dialog, "Label2");
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  // The end of the path has to survive the shortening, as it names the directory itself; the tool
  // tip keeps the whole path.
  EXPECT_TRUE(label->text().endsWith(QString(10, QLatin1Char('w')))) << label->text().toStdString();
  EXPECT_EQ(label->toolTip(), QString::fromStdString(deep));
}

TEST(TfscanTest, ScreenshotShowsEveryTextWhole) {
  Tfscan dialog;
  dialog.ShowAndFocus();
  dialog.showDirectory("/home/anna/Dokumente/Briefe/2005/Versicherungen und Verträge/Haus");
  dialog.showFileCount(123456);
  QApplication::processEvents();
  // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
  // which controls are cut off.
  EXPECT_EQ(ClippedTexts(dialog), std::vector<std::string>{});
  dialog.grab().save(QStringLiteral("/tmp/fdirscan.png"));
  dialog.hideDialog();
}

}  // namespace
