#include "arkivo/windows/neusynform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "shared/errorbox.h"
#include "shared/widgets/stringgrid.h"
#include "tests/arkivo/windows/scriptedfiledialogs.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace widgets;

namespace {

const char kNoName[] = "Es wurde kein Name für die Synchronisation eingegeben!";
const char kNoPair[] = "Es wurde kein Verzeichnispaar eingegeben!";
const char kTwoDirectories[] = "Sie müssen zwei Verzeichnisse angeben.";
const char kMissingDirectory[] =
    "Mindestens eines der eingegebenen Verzeichnisse existiert nicht bzw. kann im Moment nicht "
    "gefunden werden. Trotzdem weitermachen?";

RecordedBox Info(const std::string& text) {
  return {RecordedBox::Information, ApplyLineBreakRule(text), true};
}

RecordedBox Question(const std::string& text) { return {RecordedBox::Question, text, false}; }

class SynNeuTest : public ::testing::Test {
 protected:
  template <typename T>
  T* control(const char* name) const {
    return FindControl<T>(dialog, name);
  }
  QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
  StringGrid* grid() const { return control<StringGrid>("SG1"); }
  // Row 1 of the grid, and whether rows 2 to 4 are empty.
  std::pair<std::string, std::string> row1() const {
    return {grid()->cell(0, 1), grid()->cell(1, 1)};
  }
  bool otherRowsEmpty() const {
    for (int row = 2; row < grid()->gridRowCount(); ++row)
      for (int column = 0; column < 2; ++column)
        if (!grid()->cell(column, row).empty()) return false;
    return true;
  }

  void TakeOver(const std::string& first, const std::string& second) {
    edit("Edit1")->setText(QString::fromStdString(first));
    edit("Edit2")->setText(QString::fromStdString(second));
    control<QPushButton>("BitBtn4")->click();
  }

  // Shows the dialog modally, runs `whileShown` from inside its loop and gives back the
  // modal result; a dialog still open afterwards counts as a failure and is cancelled.
  int Show(const std::function<void()>& whileShown) {
    bool stillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
      whileShown();
      stillOpen = dialog.isVisible();
      if (stillOpen) dialog.done(QDialog::Rejected);
    });
    const int result = dialog.exec();
    EXPECT_FALSE(stillOpen);
    return result;
  }

  TempDir dir;
  RecordingBoxPresenter boxes;
  ScriptedFileDialogs folders;
  TFSynNeu dialog;
};

TEST_F(SynNeuTest, LooksAsDesigned) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Neue Synchronisation "));
  EXPECT_EQ(dialog.pos(), QPoint(294, 179));
  EXPECT_EQ(grid()->columnCount(), 2);
  EXPECT_EQ(grid()->gridRowCount(), 5);
  EXPECT_EQ(grid()->horizontalHeader()->sectionSize(0), 226);
  EXPECT_EQ(grid()->rowHeight(0), 18);
  EXPECT_EQ(grid()->titleColor(), QColor(255, 128, 0));
  EXPECT_EQ(grid()->cell(0, 0), "");
  EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(control<QWidget>("Panel1")->palette().color(QPalette::Window), QColor(255, 249, 174));
  EXPECT_EQ(control<QWidget>("Panel2")->palette().color(QPalette::Window), QColor(255, 245, 125));
  EXPECT_EQ(edit("SName")->maxLength(), 20);
  for (const char* folderButton : {"BitBtn2", "BitBtn3"})
    EXPECT_FALSE(control<QPushButton>(folderButton)->icon().isNull()) << folderButton;

  dialog.show();
  EXPECT_EQ(ClippedTexts(dialog), std::vector<std::string>{});
  // The button bar stays at the bottom when the dialog grows.
  dialog.resize(800, 600);
  EXPECT_EQ(control<QWidget>("Panel2")->geometry(), QRect(0, 559, 800, 41));
  EXPECT_EQ(control<QWidget>("Panel1")->geometry(), QRect(0, 0, 800, 559));
  dialog.hide();
}

TEST_F(SynNeuTest, OkNeedsANameAndATakenOverPair) {
  const int result = Show([&] {
    control<QPushButton>("OKBtn")->click();
    EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info(kNoName)});
    edit("SName")->setText(QStringLiteral("  \t "));
    control<QPushButton>("OKBtn")->click();
    edit("SName")->setText(QStringLiteral("Fotos"));
    // A pair typed in but not taken over is no pair.
    edit("Edit1")->setText(QString::fromStdString(dir.path()));
    edit("Edit2")->setText(QString::fromStdString(dir.path()));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit("SName"), &enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{Info(kNoName), Info(kNoName), Info(kNoPair)}));
    // The input stays.
    EXPECT_EQ(edit("SName")->text(), QStringLiteral("Fotos"));
    EXPECT_EQ(edit("Edit1")->text().toStdString(), dir.path());

    control<QPushButton>("BitBtn4")->click();
    control<QPushButton>("OKBtn")->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST_F(SynNeuTest, CancelIsNeverRefused) {
  EXPECT_EQ(Show([&] { control<QPushButton>("CancelBtn")->click(); }), QDialog::Rejected);
  EXPECT_EQ(Show([&] {
              QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              QApplication::sendEvent(edit("SName"), &escape);
            }),
            QDialog::Rejected);
  EXPECT_EQ(Show([&] { dialog.close(); }), QDialog::Rejected);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SynNeuTest, TakingOverNeedsTwoDirectories) {
  struct Case {
    std::string first, second;
  } cases[] = {{"", ""}, {dir.path(), ""}, {"", dir.path()}, {dir.path(), " \t\r\n"}};
  for (const Case& c : cases) {
    boxes.boxes.clear();
    TakeOver(c.first, c.second);
    EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info(kTwoDirectories)})
        << c.first << "|" << c.second;
    EXPECT_EQ(row1(), std::make_pair(std::string(), std::string()));
  }
}

TEST_F(SynNeuTest, AMissingDirectoryIsTakenOverOnlyAfterYes) {
  dir.makeDir("Eins");
  dir.makeDir("Zwei");
  const std::string eins = dir / "Eins", zwei = dir / "Zwei", fehlt = dir / "fehlt";

  TakeOver(eins, fehlt);  // no answer: no
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Question(kMissingDirectory)});
  EXPECT_EQ(row1(), std::make_pair(std::string(), std::string()));

  boxes.answers = {true};
  TakeOver(fehlt, zwei);
  EXPECT_EQ(row1(), std::make_pair(fehlt, zwei));

  // Both exist: no question; the new pair replaces row 1; the edits keep it.
  boxes.boxes.clear();
  TakeOver(zwei, eins);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(row1(), std::make_pair(zwei, eins));
  EXPECT_TRUE(otherRowsEmpty());
  EXPECT_EQ(edit("Edit1")->text().toStdString(), zwei);

  // The texts are tested and taken over as they stand, blanks included.
  boxes.answers = {true};
  TakeOver(zwei + " ", eins);
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Question(kMissingDirectory)});
  EXPECT_EQ(row1(), std::make_pair(zwei + " ", eins));

  // "Verzeichnispaar löschen" has no action.
  boxes.boxes.clear();
  control<QPushButton>("BitBtn1")->click();
  EXPECT_EQ(row1(), std::make_pair(zwei + " ", eins));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SynNeuTest, FolderButtonsFillTheirEdits) {
  folders.folders = {dir / "Quelle", std::nullopt, dir / "Ziel"};
  control<QPushButton>("BitBtn2")->click();
  control<QPushButton>("BitBtn3")->click();  // cancelled
  EXPECT_EQ(edit("Edit1")->text().toStdString(), dir / "Quelle");
  EXPECT_EQ(edit("Edit2")->text(), QString());
  control<QPushButton>("BitBtn3")->click();
  EXPECT_EQ(edit("Edit2")->text().toStdString(), dir / "Ziel");
  EXPECT_EQ(folders.captions,
            (std::vector<std::string>{"Wählen Sie das erste zu synchronisierende Verzeichnis.",
                                      "Wählen Sie das zweite zu synchronisierende Verzeichnis.",
                                      "Wählen Sie das zweite zu synchronisierende Verzeichnis."}));
}

TEST_F(SynNeuTest, InputIsKeptForTheNextShowing) {
  EXPECT_EQ(Show([&] {
              edit("SName")->setText(QStringLiteral("Fotos"));
              TakeOver(dir.path(), dir.path());
              control<QPushButton>("OKBtn")->click();
            }),
            QDialog::Accepted);
  // Shown again: everything is there, and OK needs nothing more.
  EXPECT_EQ(Show([&] {
              EXPECT_EQ(edit("SName")->text(), QStringLiteral("Fotos"));
              EXPECT_EQ(row1(), std::make_pair(dir.path(), dir.path()));
              control<QPushButton>("OKBtn")->click();
            }),
            QDialog::Accepted);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
