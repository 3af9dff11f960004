/*
 * Drives the dialog TFSynNeu mostly by filling its fields and clicking its buttons, as a user
 * would. A pair of directories goes from the two edits through BitBtn4 into the grid, and OK
 * carries the name and the grid into the global store Synchronisations. The modal calls block, so
 * each test queues its steps with a zero timer first, and these run inside the dialog's own loop.
 * Scripted doubles answer the questions and the folder dialogs and record every box, which lets a
 * test compare the whole sequence.
 */
#include "arkivo/windows/neusynform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

#include "arkivo/store/backups.h"
#include "arkivo/store/synchronisations.h"
#include "shared/errorbox.h"
#include "shared/widgets/stringgrid.h"
#include "tests/arkivo/windows/scriptedfiledialogs.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace store;
using namespace widgets;

namespace {

const char kNoName[] = "Es wurde kein Name für die Synchronisation eingegeben!";
const char kNoPair[] = "Es wurde kein Verzeichnispaar eingegeben!";
const char kTwoDirectories[] = "Sie müssen zwei Verzeichnisse angeben.";
const char kMissingDirectory[] =
    "Mindestens eines der eingegebenen Verzeichnisse existiert nicht bzw. kann im Moment nicht "
    "gefunden werden. Trotzdem weitermachen?";

// The dialog's refusals are information boxes with a beep, and their text has been through
// ApplyLineBreakRule.
RecordedBox Info(const std::string& text) {
  return {RecordedBox::Information, ApplyLineBreakRule(text), true};
}

// Questions come without a beep and are compared with the text as written. The fourth member of
// RecordedBox keeps its default here; the delete test sets it for a question whose default answer
// is no.
RecordedBox Question(const std::string& text) { return {RecordedBox::Question, text, false}; }

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Unlike the store, the dialog is a direct member and is used again within a test, so several
// tests also show that a second opening starts from a proper state.
class SynNeuTest : public ::testing::Test {
 protected:
  // The dialog is a member and already constructed when this body runs, before the store exists
  // and before the data directory is set, so its constructor cannot count on either. The three
  // folders are really created because the dialog asks a question about directories it cannot
  // find.
  SynNeuTest() {
    SetDataDirForTesting(dir / "AKDaten/");
    Synchronisations = std::make_unique<SyncStore>();
    dir.makeDir("Eins");
    dir.makeDir("Zwei");
    dir.makeDir("Drei");
  }
  // The store goes before the dialog here, since members are destroyed after this body. The
  // dialog's destructor must therefore not reach for Synchronisations.
  ~SynNeuTest() override {
    Synchronisations.reset();
    SetDataDirForTesting("");
  }
  template <typename T>
  T* control(const char* name) const {
    return FindControl<T>(dialog, name);
  }
  QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
  StringGrid* grid() const { return control<StringGrid>("SG1"); }
  // The pairs in rows 1 to 4 of the grid; an empty row ends them, and every row after
  // it must be empty too.
  Pairs rows() const {
    Pairs pairs;
    bool ended = false;
    for (int row = 1; row < grid()->gridRowCount(); ++row) {
      // Row 0 holds the titles, so reading starts at 1. A row with just one of its two cells
      // filled is still returned as a pair, and so shows up in a comparison.
      const std::pair<std::string, std::string> cells{grid()->cell(0, row), grid()->cell(1, row)};
      if (cells.first.empty() && cells.second.empty()) {
        ended = true;
        continue;
      }
      EXPECT_FALSE(ended) << "a gap before row " << row;
      pairs.push_back(cells);
    }
    return pairs;
  }
  // Leaves out the times of the pairs, so that tests about directories need not state them.
  Pairs StoredPairs(size_t index) const {
    Pairs pairs;
    for (const SyncPair& pair : Synchronisations->Get(index).pairs)
      pairs.emplace_back(pair.first, pair.second);
    return pairs;
  }

  // Any answer the click may need has to be put into boxes.answers beforehand, because the
  // question is asked and answered within click().
  void TakeOver(const std::string& first, const std::string& second) {
    edit("Edit1")->setText(QString::fromStdString(first));
    edit("Edit2")->setText(QString::fromStdString(second));
    control<QPushButton>("BitBtn4")->click();
  }

  // Shows the dialog modally, runs `whileShown` from inside its loop and gives back the
  // modal result; a dialog still open afterwards counts as a failure and is cancelled.
  int Show(const std::function<void()>& whileShown) {
    bool stillOpen = false;
    // Capturing by reference is fine here because exec() does not return before the lambda has
    // ended the dialog. Without done(), steps that fail to close it would leave exec() waiting for
    // ever.
    QTimer::singleShot(0, &dialog, [&] {
      whileShown();
      stillOpen = dialog.isVisible();
      if (stillOpen) dialog.done(QDialog::Rejected);
    });
    const int result = dialog.exec();
    EXPECT_FALSE(stillOpen);
    return result;
  }

  // The order of the members matters: the three paths are built from dir, so it has to come first,
  // and the dialog comes last, after both doubles.
  TempDir dir;
  const std::string eins = dir / "Eins";
  const std::string zwei = dir / "Zwei";
  const std::string drei = dir / "Drei";
  RecordingBoxPresenter boxes;
  ScriptedFileDialogs folders;
  TFSynNeu dialog;
};

TEST_F(SynNeuTest, LooksAsDesigned) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Neue Synchronisation"));
  EXPECT_EQ(dialog.pos(), QPoint(294, 179));
  EXPECT_EQ(grid()->columnCount(), 2);
  // One row of titles and four for pairs, which is where the limit of four pairs comes from.
  EXPECT_EQ(grid()->gridRowCount(), 5);
  EXPECT_EQ(grid()->horizontalHeader()->sectionSize(0), 226);
  EXPECT_EQ(grid()->rowHeight(0), 18);
  EXPECT_EQ(grid()->titleColor(), QColor(255, 128, 0));
  EXPECT_EQ(grid()->cell(0, 0), "");
  EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(control<QWidget>("Panel1")->palette().color(QPalette::Window), QColor(255, 249, 174));
  EXPECT_EQ(control<QWidget>("Panel2")->palette().color(QPalette::Window), QColor(255, 245, 125));
  for (const char* folderButton : {"BitBtn2", "BitBtn3"})
    EXPECT_FALSE(control<QPushButton>(folderButton)->icon().isNull()) << folderButton;

  dialog.show();
  EXPECT_EQ(ClippedTexts(dialog), std::vector<std::string>{});
  // The button bar stays at the bottom when the dialog grows.
  dialog.resize(800, 600);
  // The bar keeps its height of 41 and the panel above takes the rest: 559 + 41 = 600. The delete
  // button ends at 720 + 75 = 795, five pixels from the edge.
  EXPECT_EQ(control<QWidget>("Panel2")->geometry(), QRect(0, 559, 800, 41));
  EXPECT_EQ(control<QWidget>("Panel1")->geometry(), QRect(0, 0, 800, 559));
  // "Löschen" hangs on the bar's right edge.
  EXPECT_EQ(control<QPushButton>("DelBtn")->geometry(), QRect(720, 8, 75, 25));
  dialog.hide();
}

// Three refusals and then success in a single opening: no name, a name of blanks only, and no
// pair. The box count at the end shows that the accepted OK brings no further box.
TEST_F(SynNeuTest, OkNeedsANameAndAPair) {
  const std::optional<size_t> added = [&] {
    std::optional<size_t> index;
    QTimer::singleShot(0, &dialog, [&] {
      control<QPushButton>("OKBtn")->click();
      EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info(kNoName)});
      edit("SName")->setText(QStringLiteral("  \t "));
      control<QPushButton>("OKBtn")->click();
      edit("SName")->setText(QStringLiteral("Fotos"));
      // Blanks in the fields are no pair.
      edit("Edit1")->setText(QStringLiteral("  "));
      // Return in the name field has to act like OK, so the third refusal comes from the key and
      // not from a click. With only blanks in Edit1 the message is that there is no pair, not that
      // a second directory is lacking.
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(edit("SName"), &enter);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(boxes.boxes,
                (std::vector<RecordedBox>{Info(kNoName), Info(kNoName), Info(kNoPair)}));
      // The input stays.
      EXPECT_EQ(edit("SName")->text(), QStringLiteral("Fotos"));

      TakeOver(eins, zwei);
      control<QPushButton>("OKBtn")->click();
      // Ends the dialog if the last OK was refused, so that the test fails on the result instead
      // of blocking.
      if (dialog.isVisible()) dialog.done(QDialog::Rejected);
    });
    index = dialog.NewSynchronisation();
    return index;
  }();
  ASSERT_EQ(added, 0u);
  EXPECT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(Synchronisations->Get(0).name, "Fotos");
  EXPECT_EQ(StoredPairs(0), (Pairs{{eins, zwei}}));
}

// A pair typed into the two fields but not taken over with "Ü&bernehmen" is taken over
// by OK with the same checks; when it cannot be, the dialog says why and stays open
// with the fields as they were.
TEST_F(SynNeuTest, OkTakesOverAPairTypedInButNotTakenOver) {
  const std::string fehlt = dir / "fehlt";
  // Each row starts with drei and eins already in the grid and the pair below still in the fields.
  // That is why the third row is a repeat, and why the stored result of the first is two pairs
  // with the typed one last. The last two rows differ only in the answer given about the directory
  // that does not exist.
  struct Case {
    std::string first, second;
    std::deque<bool> answers;
    std::vector<RecordedBox> boxes;
    Pairs stored;  // none: the dialog stays open
  } cases[] = {
      {eins, zwei, {}, {}, {{drei, eins}, {eins, zwei}}},
      {eins, "", {}, {Info(kTwoDirectories)}, {}},
      {drei, eins, {}, {Info("Dieses Verzeichnispaar ist bereits eingetragen.")}, {}},
      {eins, fehlt, {false}, {Question(kMissingDirectory)}, {}},
      {eins, fehlt, {true}, {Question(kMissingDirectory)}, {{drei, eins}, {eins, fehlt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " | " + c.second);
    boxes.boxes.clear();
    boxes.answers = c.answers;
    std::optional<size_t> added;
    QTimer::singleShot(0, &dialog, [&] {
      edit("SName")->setText(QStringLiteral("Fotos"));
      TakeOver(drei, eins);
      edit("Edit1")->setText(QString::fromStdString(c.first));
      edit("Edit2")->setText(QString::fromStdString(c.second));
      control<QPushButton>("OKBtn")->click();
      // A closed dialog means OK went through, and the store is examined further down. Otherwise
      // the fields and the grid must be unchanged, and the test has to close the dialog itself.
      if (!dialog.isVisible()) return;
      EXPECT_EQ(edit("Edit1")->text().toStdString(), c.first);
      EXPECT_EQ(edit("Edit2")->text().toStdString(), c.second);
      EXPECT_EQ(rows(), (Pairs{{drei, eins}}));
      dialog.done(QDialog::Rejected);
    });
    added = dialog.NewSynchronisation();
    EXPECT_EQ(boxes.boxes, c.boxes);
    EXPECT_EQ(added.has_value(), !c.stored.empty());
    if (added) {
      EXPECT_EQ(StoredPairs(*added), c.stored);
      // Names must be unique, so "Fotos" has to go before the next row can use it again.
      Synchronisations->Delete(*added);
    }
  }
}

// Tries the button, the Escape key and closing the window, all with an empty name and no pair. OK
// would refuse that state, but leaving must bring up no box. Escape is sent to the name field,
// which passes it on to the dialog.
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
    // dir.path() exists, so the only thing wrong in a row is the empty side. Blanks, tabs and line
    // breaks alone count as empty too.
    std::string first, second;
  } cases[] = {{"", ""}, {dir.path(), ""}, {"", dir.path()}, {dir.path(), " \t\r\n"}};
  for (const Case& c : cases) {
    boxes.boxes.clear();
    TakeOver(c.first, c.second);
    EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info(kTwoDirectories)})
        << c.first << "|" << c.second;
    EXPECT_EQ(rows(), Pairs{});
  }
}

// Each pair taken over goes to the next free row, at most four; a missing directory is
// taken over only after "Ja". The texts are taken as they stand, blanks included; the
// fields are emptied once their pair is taken over and keep it when it is not.
TEST_F(SynNeuTest, PairsGoToTheNextFreeRowAndAMissingOneOnlyAfterYes) {
  const std::string fehlt = dir / "fehlt";

  // With no answer scripted the double says no. The pair is then not entered, and both fields keep
  // their text so that it can be corrected.
  TakeOver(eins, fehlt);  // no answer: no
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Question(kMissingDirectory)});
  EXPECT_EQ(rows(), Pairs{});
  EXPECT_EQ(edit("Edit1")->text().toStdString(), eins);
  EXPECT_EQ(edit("Edit2")->text().toStdString(), fehlt);

  boxes.answers = {true};
  TakeOver(fehlt, zwei);
  EXPECT_EQ(rows(), (Pairs{{fehlt, zwei}}));

  // Both exist: no question.
  boxes.boxes.clear();
  TakeOver(zwei, eins);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(rows(), (Pairs{{fehlt, zwei}, {zwei, eins}}));
  EXPECT_EQ(edit("Edit1")->text(), QString());
  EXPECT_EQ(edit("Edit2")->text(), QString());

  boxes.answers = {true};
  // The trailing blank is not trimmed, so this is a different path from zwei and one that does not
  // exist. Hence the question, and hence the blank in the expected row.
  TakeOver(zwei + " ", drei);
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Question(kMissingDirectory)});
  TakeOver(eins, drei);
  EXPECT_EQ(rows(), (Pairs{{fehlt, zwei}, {zwei, eins}, {zwei + " ", drei}, {eins, drei}}));

  // Full.
  boxes.boxes.clear();
  // Neither of these directories exists, yet the limit is reported and no question is asked: the
  // dialog looks for a free row first.
  TakeOver(dir / "Vier", dir / "Fünf");
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info(
                             "Es können höchstens vier Verzeichnispaare eingetragen werden.")});
  EXPECT_EQ(rows().size(), 4u);
}

// A pair that cannot be synchronised is refused with the reason, before any question.
TEST_F(SynNeuTest, PairsThatCannotBeSynchronisedAreRefused) {
  TakeOver(eins, zwei);
  // The paths are compared by meaning and not by their text: a trailing slash makes no difference,
  // and a pair with its sides swapped counts as the same pair. eins/neu does not exist, but it
  // lies inside eins, so the refusal comes and the question about it does not.
  struct Case {
    std::string first, second, refusal;
  } cases[] = {
      {eins, eins + "/", "Die beiden Verzeichnisse sind dasselbe Verzeichnis."},
      {eins, eins + "/neu",
       "Das eine Verzeichnis liegt im anderen. Solche Verzeichnisse können nicht synchronisiert "
       "werden."},
      {zwei, eins, "Dieses Verzeichnispaar ist bereits eingetragen."},
  };
  for (const Case& c : cases) {
    boxes.boxes.clear();
    TakeOver(c.first, c.second);
    EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info(c.refusal)}) << c.first << " " << c.second;
  }
  EXPECT_EQ(rows(), (Pairs{{eins, zwei}}));
}

// "Verzeichnispaar löschen" removes the selected pair; the rows below move up.
TEST_F(SynNeuTest, DeletingAPairRemovesTheSelectedRow) {
  control<QPushButton>("BitBtn1")->click();
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info("Es ist kein Verzeichnispaar ausgewählt.")});
  TakeOver(eins, zwei);
  TakeOver(eins, drei);
  TakeOver(zwei, drei);
  // selectRow counts without the title row, so 1 is the pair that cell() finds in row 2. Taking
  // out the middle one of three makes the last pair move up, and rows() would report a gap if it
  // did not.
  grid()->selectRow(1);  // the grid's second pair
  control<QPushButton>("BitBtn1")->click();
  EXPECT_EQ(rows(), (Pairs{{eins, zwei}, {zwei, drei}}));
  // Nothing selected any more: nothing else goes.
  boxes.boxes.clear();
  // The deletion also clears the selection. A second click therefore brings the message instead of
  // removing the pair that has moved into that place.
  control<QPushButton>("BitBtn1")->click();
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(SynNeuTest, FolderButtonsFillTheirEdits) {
  // The answers are used in the order of the clicks: the first fills Edit1, the second cancels and
  // leaves Edit2 empty, the third fills it. The cancelled dialog was shown too, so its caption is
  // recorded and there are three.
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

// A new synchronisation starts empty, whatever the dialog showed before; OK adds it to
// the store, which is saved at once.
TEST_F(SynNeuTest, NewStartsEmptyAndAddsToTheSavedStore) {
  // An entry that is already there makes the new one land at index 1 and shows that it is kept.
  Synchronisations->Add("Alt", {{eins, zwei}});
  std::optional<size_t> added;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(edit("SName")->text(), QString());
    EXPECT_EQ(edit("Edit1")->text(), QString());
    EXPECT_EQ(rows(), Pairs{});
    edit("SName")->setText(QStringLiteral("Fotos"));
    TakeOver(eins, drei);
    TakeOver(zwei, drei);
    control<QPushButton>("OKBtn")->click();
  });
  // Runs before the steps queued above, since those wait for the loop inside NewSynchronisation.
  // The name, the field and the grid row left here must all be gone by then.
  edit("SName")->setText(QStringLiteral("Vorher"));
  edit("Edit1")->setText(QStringLiteral("/vorher"));
  TakeOver(eins, zwei);
  added = dialog.NewSynchronisation();

  ASSERT_EQ(added, 1u);
  EXPECT_EQ(StoredPairs(1), (Pairs{{eins, drei}, {zwei, drei}}));
  // A second store that loads from disk proves that OK has saved the entry; looking at
  // Synchronisations would only show what is in memory.
  SyncStore saved;
  saved.Load();
  EXPECT_EQ(saved.Names(), (std::vector<std::string>{"Alt", "Fotos"}));

  // Cancelled: nothing added.
  QTimer::singleShot(0, &dialog, [&] { control<QPushButton>("CancelBtn")->click(); });
  EXPECT_EQ(dialog.NewSynchronisation(), std::nullopt);
  EXPECT_EQ(Synchronisations->Count(), 2u);
}

// The name must be unique without regard to case; its own name may stay in edit mode.
TEST_F(SynNeuTest, TheNameMustBeUnique) {
  Synchronisations->Add("Fotos", {{eins, zwei}});
  Synchronisations->Add("Briefe", {{eins, drei}});
  const std::string taken =
      "Es gibt bereits eine Synchronisation mit dem Namen \"Fotos\". Bitte geben Sie einen "
      "eindeutigen Namen ein.";
  QTimer::singleShot(0, &dialog, [&] {
    // "FOTOS" clashes with entry 0 although the case differs. "briefe" differs only in case from
    // the name of entry 1, the one being edited, and is allowed. The pairs come from the stored
    // entry, so OK needs nothing more.
    edit("SName")->setText(QStringLiteral("FOTOS"));
    control<QPushButton>("OKBtn")->click();
    EXPECT_TRUE(dialog.isVisible());
    edit("SName")->setText(QStringLiteral("briefe"));
    control<QPushButton>("OKBtn")->click();
  });
  EXPECT_EQ(dialog.EditSynchronisation(1), TFSynNeu::kEditChanged);
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{Info(taken)});
  EXPECT_EQ(Synchronisations->Names(), (std::vector<std::string>{"Fotos", "briefe"}));
}

// Edit mode shows the stored synchronisation; OK changes it, keeping the times of the
// pairs that stay.
TEST_F(SynNeuTest, EditShowsTheStoredOneAndChangesIt) {
  Synchronisations->Add("Fotos", {{eins, zwei}, {eins, drei}});
  // Gives times to the first pair only, so that a pair that stays can be told from one that is
  // new.
  Synchronisations->SetPairTimes(0, 0, {10, 20});
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(edit("SName")->text(), QStringLiteral("Fotos"));
    EXPECT_EQ(rows(), (Pairs{{eins, zwei}, {eins, drei}}));
    // Removes eins and drei, the second pair, and then enters zwei and drei in its place, all
    // before OK.
    grid()->selectRow(1);
    control<QPushButton>("BitBtn1")->click();
    TakeOver(zwei, drei);
    edit("SName")->setText(QStringLiteral("Bilder"));
    control<QPushButton>("OKBtn")->click();
  });
  EXPECT_EQ(dialog.EditSynchronisation(0), TFSynNeu::kEditChanged);
  EXPECT_EQ(Synchronisations->Get(0).name, "Bilder");
  // The first pair still has its 10 and 20, while the newly entered one has no times, even though
  // it stands where an older pair stood.
  EXPECT_EQ(Synchronisations->Get(0).pairs,
            (std::vector<SyncPair>{{eins, zwei, SyncTimes{10, 20}}, {zwei, drei, std::nullopt}}));
  // Nothing is waiting to be written: the change has been saved by the time the call returns.
  EXPECT_FALSE(Synchronisations->SavePending());

  QTimer::singleShot(0, &dialog, [&] { control<QPushButton>("CancelBtn")->click(); });
  EXPECT_EQ(dialog.EditSynchronisation(0), TFSynNeu::kEditCancelled);
}

// "Löschen" asks first, with "Nein" as the default answer; "Ja" deletes the
// synchronisation and its log and closes.
TEST_F(SynNeuTest, DeleteAsksAndRemovesTheSynchronisation) {
  Synchronisations->Add("Fotos", {{eins, zwei}});
  // The log lies in the data directory under the name the store chose, which the last check spells
  // out in full.
  dir.writeFile("AKDaten/" + Synchronisations->Get(0).logFile, "log");
  dialog.SetDeleteButtonVisible(true);
  QTimer::singleShot(0, &dialog, [&] {
    // Unanswered, the question counts as no, and the dialog has to stay open. The yes is scripted
    // only afterwards, so it can serve just the second click.
    control<QPushButton>("DelBtn")->click();  // no answer: no
    EXPECT_TRUE(dialog.isVisible());
    boxes.answers = {true};
    control<QPushButton>("DelBtn")->click();
  });
  EXPECT_EQ(dialog.EditSynchronisation(0), TFSynNeu::kEditDeleted);
  // The fourth value marks no as the default button, so pressing Return by habit does not delete
  // anything.
  const RecordedBox question{RecordedBox::Question, " Diese Synchronisation löschen? ", false,
                             true};
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{question, question}));
  EXPECT_EQ(Synchronisations->Count(), 0u);
  EXPECT_FALSE(dir.exists("AKDaten/Synchronisation Fotos.log"));
}

}  // namespace
