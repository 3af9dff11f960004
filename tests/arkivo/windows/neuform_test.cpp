/*
 * Drives the dialog TFNeu through its public methods and its named child controls, and checks what
 * arrives in the global stores, in the list files and in the boxes shown. Box answers and picked
 * paths come from scripted doubles, and the data files live in a temporary directory.
 * NewDefinition and EditDefinition block while the dialog is open, so a test queues its steps with
 * WhileShown first and then makes the blocking call. What is seen inside the steps is kept in
 * locals and compared once the call has returned.
 */
#include "arkivo/windows/neuform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <deque>
#include <functional>
#include <optional>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "shared/widgets/fdirscan.h"
#include "shared/widgets/filedialogs.h"
#include "shared/widgets/textlistbox.h"
#include "tests/arkivo/windows/scriptedfiledialogs.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace platform;
using namespace shared;
using namespace widgets;

namespace {

using Lines = std::vector<std::string>;

// These texts are searched for inside the box text, so a box may say more than the constant
// without breaking a test.
const char kNoName[] = "Es wurde kein Name für die Datensicherung eingegeben!";
const char kNoTarget[] = "Es wurde kein Zielverzeichnis für die Datensicherung eingegeben!";
const char kNoDirectories[] = "Es wurden keine zu sichernden Verzeichnisse eingegeben!";

// Backups, Optionen and CurrentBackup are globals shared with the dialog. The fixture sets them up
// anew for every test, so no definition or stored position carries over from one test to the next.
class NeuformTest : public ::testing::Test {
 protected:
  // The data directory is redirected before the stores and the dialog are created, so the files
  // they use land in the temporary directory, where the tests read them back. CurrentBackup is a
  // plain global and would otherwise keep the value the previous test left.
  NeuformTest() {
    SetDataDirForTesting(data.path() + "/");
    Backups = std::make_unique<tBackups>();
    Optionen = std::make_unique<toptionen>();
    CurrentBackup = 0;
    dialog = std::make_unique<TFNeu>();
  }
  // The dialog goes first, while the stores it works with still exist. Left to the automatic
  // destruction of members, it would outlive Backups and Optionen, because members are destroyed
  // only after this body has run.
  ~NeuformTest() override {
    dialog.reset();
    Backups.reset();
    Optionen.reset();
    SetDataDirForTesting("");
  }

  template <typename T = QWidget>
  T* Find(const char* name) const {
    return FindControl<T>(*dialog, name);
  }
  TextListBox* List(const char* name) const { return Find<TextListBox>(name); }

  // Runs the steps while the dialog is shown modally; closes it with Cancel if the
  // steps left it open.
  void WhileShown(std::function<void()> steps) {
    // A zero timer fires only once an event loop runs, here the one of the modal call that
    // follows, so WhileShown must come before that call. The steps usually capture the test's
    // locals by reference, and these stay alive because the test function is itself waiting in the
    // modal call. The closing Cancel keeps a refused OK from leaving the test blocked for good.
    QTimer::singleShot(0, dialog.get(), [this, steps] {
      steps();
      if (dialog->isVisible()) dialog->CancelBtnClick();
    });
  }

  // The current index is what TreeFolderPath and the Include button go by. The cast needs the tree
  // to use QFileSystemModel directly: with a proxy model in between it would give null.
  void SelectFolderInTree(const std::string& path) {
    auto* tree = Find<QTreeView>("DT1");
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    tree->setCurrentIndex(model->index(QString::fromStdString(path)));
  }

  // NewDefinition empties the name and the directory list when it opens, so for a new definition
  // this has to be called from inside the steps, not before them.
  void FillValidDefinition(const std::string& name) {
    dialog->SetName(name);
    dialog->SetTarget("/ziel");
    dialog->SetDirectoryList({data.path()});
  }

  // Members are constructed in this order and before the constructor body runs, so the directory
  // and both doubles are in place when the body creates the dialog.
  TempDir data;
  RecordingBoxPresenter boxes;
  ScriptedFileDialogs fileDialogs;
  std::unique_ptr<TFNeu> dialog;
};

// OK stops at the first failing check, shows one box with a beep and leaves the dialog open with
// its fields untouched. The first row fails three checks at once and still gets only the message
// about the name, and its blank and tab count as no name.
TEST_F(NeuformTest, OkIsRefusedWithTheFirstFailingCheckAndKeepsTheInput) {
  struct Case {
    const char* name;
    const char* target;
    bool withDirectory;
    std::string message;
  } cases[] = {
      // Every check and its order: DefinitionRefusal's tests. Here: the fields reach it.
      {" \t ", "", false, kNoName},
      {"Daten", "  ", true, kNoTarget},
      {"Daten", "/ziel", false, kNoDirectories},
      {"Daten", "/ziel/\u65E5\u672C", true, "Das Zielverzeichnis enthält Zeichen"},
  };
  for (const Case& c : cases) {
    boxes.boxes.clear();
    bool stayedOpen = false;
    std::string keptName;
    WhileShown([&] {
      dialog->SetName(c.name);
      dialog->SetTarget(c.target);
      if (c.withDirectory) dialog->SetDirectoryList({"/quelle"});
      dialog->OKBtnClick();
      // Both values have to be read here: WhileShown cancels the dialog right after the steps, and
      // then it would look closed in any case.
      stayedOpen = dialog->isVisible();
      keptName = Find<QLineEdit>("EName")->text().toStdString();
    });
    EXPECT_FALSE(dialog->NewDefinition()) << c.name;
    EXPECT_TRUE(stayedOpen) << c.name;
    EXPECT_EQ(keptName, c.name);
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Information);
    EXPECT_TRUE(boxes.boxes[0].beeped);
    // A substring search, because the row with the Japanese characters gives only the beginning of
    // its message.
    EXPECT_NE(boxes.boxes[0].text.find(c.message), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(Backups->Count(), 0);
  }
}

// Follows one new definition from the fields to the store and to the four files written by OK, and
// then opens the dialog again to see what is carried over.
TEST_F(NeuformTest, NewDefinitionAddsANeverBackedUpDefinitionAndWritesItsLists) {
  dialog->SetDatePick(EncodeDate(2005, 3, 1));
  // Unlike the name and the directories, the extension and exclusion lists set before opening
  // survive it, and so they reach the files below.
  dialog->SetExtensionList({"*.tmp"});
  dialog->SetExclusionList({"/x/b.txt", "/x/A.txt"});
  // With one definition already stored, the new one must get index 1. That tells a CurrentBackup
  // that was really updated from the 0 set by the fixture.
  Backups->AddBackup("Vorher", "/alt", 1.0, 0.5);
  WhileShown([&] {
    EXPECT_EQ(Find<QLineEdit>("EName")->text(), QString());
    EXPECT_EQ(List("VList")->count(), 0);
    FillValidDefinition("Meine Daten");
    dialog->OKBtnClick();
  });
  ASSERT_TRUE(dialog->NewDefinition());
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(Backups->Count(), 2);
  EXPECT_EQ(CurrentBackup, 1);
  tBackup added;
  ASSERT_TRUE(Backups->GetBackup(1, added));
  EXPECT_EQ(added.Name, "Meine Daten");
  EXPECT_EQ(added.Target, "/ziel");
  EXPECT_EQ(added.LastDate, 0.0) << "the picked date has no effect on a new definition";
  EXPECT_EQ(added.LastTime, 0.0);

  // The file name comes from the definition's name: "Meine Daten" loses its blank and is cut to
  // eight characters, giving "MeineDat". Each entry is one line ending in CR LF.
  EXPECT_EQ(data.readFile("MeineDat.lst"), data.path() + "\r\n");
  EXPECT_EQ(data.readFile("MeineDat.ext"), "*.tmp\r\n");
  // Entered as b, A and written as A, b: the exclusions are sorted, whereas the directory list
  // keeps its order, as the edit test shows.
  EXPECT_EQ(data.readFile("MeineDat.dat"), "/x/A.txt\r\n/x/b.txt\r\n");
  // The pool of patterns is saved as well, in one file whose name does not depend on the
  // definition. It holds the four built-in patterns and not "*.tmp", which was only put in the
  // chosen list.
  EXPECT_EQ(data.readFile("extens.dat"), "*.bak\r\n*.dbx\r\n*.wbk\r\n*.~pa\r\n");

  // The next new definition starts with the exclusions of the last one.
  WhileShown([&] {
    EXPECT_EQ(List("LiBo3")->lines(), (Lines{"/x/A.txt", "/x/b.txt"}));
    EXPECT_EQ(List("LiBo1")->lines(), (Lines{"*.tmp"}));
  });
  EXPECT_FALSE(dialog->NewDefinition());
  EXPECT_EQ(Backups->Count(), 2);
}

// A list that fails to be written neither takes back the added definition nor stops the other
// lists. A single box with a beep reports it, naming the failed file and not those that were
// written.
TEST_F(NeuformTest, AListThatCannotBeWrittenIsReportedAndTheDefinitionStays) {
  data.makeDir("extens.dat");  // a directory where the pattern pool should go
  WhileShown([&] {
    FillValidDefinition("Daten");
    dialog->OKBtnClick();
  });
  EXPECT_TRUE(dialog->NewDefinition());
  EXPECT_EQ(Backups->Count(), 1);
  EXPECT_EQ(data.readFile("Daten.lst"), data.path() + "\r\n") << "the other lists are written";
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].beeped);
  EXPECT_NE(boxes.boxes[0].text.find(data / "extens.dat"), std::string::npos)
      << boxes.boxes[0].text;
  EXPECT_EQ(boxes.boxes[0].text.find("Daten.lst"), std::string::npos);
}

// Both picker values are stored uncut: the date carries noon with it and the time carries a day of
// its own. Cutting either down to its date or time part would make the two comparisons fail.
TEST_F(NeuformTest, EditDefinitionChangesTheDefinitionWithThePickersWhole) {
  CurrentBackup = Backups->AddBackup("Alt", "/alt", EncodeDate(2003, 2, 22), 0.0);
  double date = EncodeDate(2005, 3, 1) + EncodeTime(12, 0, 0, 0);
  double time = EncodeDate(2004, 1, 2) + EncodeTime(9, 5, 0, 0);
  dialog->SetDatePick(date);
  dialog->SetTimePick(time);
  // In edit mode the caller fills the fields beforehand and EditDefinition shows them as they are,
  // so these calls stand outside the steps.
  dialog->SetName("Neu");
  dialog->SetTarget("/neu");
  dialog->SetDirectoryList({"/quelle/b", "/quelle/a"});
  WhileShown([&] { dialog->OKBtnClick(); });
  EXPECT_EQ(dialog->EditDefinition(), TFNeu::kEditChanged);
  tBackup changed;
  ASSERT_TRUE(Backups->GetBackup(0, changed));
  EXPECT_EQ(changed.Name, "Neu");
  EXPECT_EQ(changed.Target, "/neu");
  EXPECT_DOUBLE_EQ(changed.LastDate, date);
  EXPECT_DOUBLE_EQ(changed.LastTime, time);
  EXPECT_EQ(changed.LstFile, "Alt.lst") << "the file names stay";
  // The new contents go into the file named after the old name, and b stays before a because
  // directories are not sorted.
  EXPECT_EQ(data.readFile("Alt.lst"), "/quelle/b\r\n/quelle/a\r\n");

  WhileShown([&] { dialog->CancelBtnClick(); });
  EXPECT_EQ(dialog->EditDefinition(), TFNeu::kEditCancelled);
}

// Answers are used up in order, so the first click on delete gets no and the second yes. The name
// is emptied first: OK would refuse that, deleting does not care.
TEST_F(NeuformTest, DeletingTheShownDefinitionNeedsYesAndIgnoresTheChecks) {
  Backups->AddBackup("Bleibt", "/a", 0.0, 0.0);
  CurrentBackup = Backups->AddBackup("Weg", "/b", 0.0, 0.0);
  for (const char* file : {"Weg.lst", "Weg.ext", "Weg.dat", "Weg.log", "Weg.cou"})
    data.writeFile(file, "x\r\n");
  dialog->SetDeleteButtonVisible(true);
  boxes.answers = {false, true};
  bool openAfterNo = false;
  WhileShown([&] {
    dialog->SetName("");
    dialog->DelBtnClick();
    // Taken between the two clicks, the only moment when the effect of the no can be seen.
    openAfterNo = dialog->isVisible() && Backups->Count() == 2;
    dialog->DelBtnClick();
  });
  EXPECT_EQ(dialog->EditDefinition(), TFNeu::kEditDeleted);
  EXPECT_TRUE(openAfterNo);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  // The last value is the beep: this question comes without one.
  EXPECT_EQ(boxes.boxes[0],
            (RecordedBox{RecordedBox::Question, " Diesen Sicherungslauf löschen? ", false}));
  EXPECT_EQ(Backups->Count(), 1);
  EXPECT_EQ(Backups->GetNames(), "Bleibt");
  // After the deletion no definition is current. The index that remained would have pointed past
  // the end of the store.
  EXPECT_EQ(CurrentBackup, -1);
  for (const char* file : {"Weg.lst", "Weg.ext", "Weg.dat", "Weg.log", "Weg.cou"})
    EXPECT_FALSE(data.exists(file)) << file;
}

// SetDirectoryList fills the list without touching the buttons, while IncludeBtnClick switches
// both remove buttons on. The second click finds the same path in the list and gives a plain beep,
// with no new row.
TEST_F(NeuformTest, IncludeAddsTheTreeFolderOnceAndBeepsForARepeat) {
  auto* exclude = Find<QPushButton>("ExcludeBtn");
  auto* excludeAll = Find<QPushButton>("ExAllBtn");
  dialog->SetDirectoryList({"/von/aufrufer"});
  EXPECT_FALSE(exclude->isEnabled()) << "a list filled by the caller leaves the buttons alone";

  SelectFolderInTree(data.path());
  EXPECT_EQ(dialog->TreeFolderPath(), data.path());
  dialog->IncludeBtnClick();
  dialog->IncludeBtnClick();
  EXPECT_EQ(List("VList")->lines(), (Lines{"/von/aufrufer", data.path()}));
  EXPECT_EQ(boxes.beeps, 1);
  EXPECT_TRUE(exclude->isEnabled());
  EXPECT_TRUE(excludeAll->isEnabled());
}

// On Linux /data/Foto and /data/foto are two directories: both may be listed.
TEST_F(NeuformTest, DirectoriesDifferingInCaseAreNoRepeat) {
  data.makeDir("Foto");
  data.makeDir("foto");
  dialog->SetDirectoryList({});
  // The first two names make rows 0 and 1. The third equals row 0 exactly and is the only one that
  // beeps.
  for (const char* folder : {"Foto", "foto", "Foto"}) {
    SelectFolderInTree(data / folder);
    // Makes sure the tree really stands on the folder, since otherwise the click would add some
    // other path and the counts would prove nothing.
    ASSERT_EQ(dialog->TreeFolderPath(), data / folder);
    dialog->IncludeBtnClick();
  }
  EXPECT_EQ(List("VList")->lines(), (Lines{data / "Foto", data / "foto"}));
  EXPECT_EQ(boxes.beeps, 1);  // only the true repeat
}

// The list files hold one entry per line, so a name containing a line break would come back as two
// entries. Such a folder is named in a box and kept out of the list.
TEST_F(NeuformTest, AFolderWithALineBreakInItsNameIsNotIncluded) {
  const std::string odd = data / "zwei\nZeilen";
  data.makeDir("zwei\nZeilen");
  dialog->SetDirectoryList({"/da"});
  SelectFolderInTree(odd);
  ASSERT_EQ(dialog->TreeFolderPath(), odd);
  dialog->IncludeBtnClick();
  EXPECT_EQ(List("VList")->lines(), (Lines{"/da"}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The expected text is passed through ApplyLineBreakRule too, so the comparison does not depend
  // on how that rule treats the breaks in the message and in the name.
  EXPECT_EQ(
      boxes.boxes[0].text,
      ApplyLineBreakRule(
          "Namen mit einem Zeilenumbruch können nicht in die Liste aufgenommen werden:\r" + odd));
  EXPECT_TRUE(boxes.boxes[0].beeped);
}

TEST_F(NeuformTest, RemovingDirectoriesFromTheList) {
  TextListBox* list = List("VList");
  dialog->SetDirectoryList({"/a", "/b", "/c", "/d"});
  // Rows 0 and 1 are neighbours on purpose: a removal going downwards without allowing for the
  // shift would pass over "/b". Only "/c" may remain.
  for (int row : {0, 1, 3}) list->item(row)->setSelected(true);
  dialog->ExcludeBtnClick();
  EXPECT_EQ(list->lines(), (Lines{"/c"}));

  // The first click is answered no and must leave the single row, the second is answered yes and
  // empties the list. With nothing left to remove, both remove buttons go off while Include stays
  // usable.
  boxes.answers = {false, true};
  dialog->ExcAllBtnClick();
  EXPECT_EQ(list->count(), 1);
  dialog->ExcAllBtnClick();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(boxes.boxes[0].text,
            " Sollen wirklich alle Verzeichnisse aus der Verzeichnisliste entfernt werden? ");
  EXPECT_FALSE(Find<QPushButton>("ExcludeBtn")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("ExAllBtn")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("IncludeBtn")->isEnabled());
}

// SB5 climbs one level, from eins/zwei to eins, and SB7 goes straight to the root. At the root SB5
// has nowhere to go and leaves the selection alone.
TEST_F(NeuformTest, TreeButtonsGoToParentAndTop) {
  data.makeDir("eins/zwei");
  SelectFolderInTree(data / "eins/zwei");
  dialog->SB5Click();
  EXPECT_EQ(dialog->TreeFolderPath(), data / "eins");
  dialog->SB7Click();
  EXPECT_EQ(dialog->TreeFolderPath(), "/");
  dialog->SB5Click();
  EXPECT_EQ(dialog->TreeFolderPath(), "/") << "the top has no parent";
}

// The real folder browser of the pattern scan is wide enough for its whole caption in its
// title bar, in a bold face, beside the title bar's icon and buttons.
TEST_F(NeuformTest, TheScansFolderBrowserShowsItsWholeCaption) {
  widgets::SetFileDialogs(nullptr);  // Qt's own
  QString caption;
  int width = 0;
  // BitBtn1Click blocks while the folder browser is open, so a repeating timer looks for it from
  // inside the browser's own event loop.
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* browser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Until the browser is up, the timer just tries again at the next tick. Once it is found, the
    // timer stops, so the values are taken once, and reject ends the browser and lets BitBtn1Click
    // return.
    if (!browser || browser == dialog.get()) return;
    user.stop();
    caption = browser->windowTitle();
    width = browser->width();
    browser->reject();
  });
  user.start();
  dialog->BitBtn1Click();
  // Puts the scripted dialogs back in place of Qt's own for the rest of the fixture's life.
  widgets::SetFileDialogs(&fileDialogs);

  EXPECT_EQ(caption, QStringLiteral("Wählen Sie ein Verzeichnis, das nach Dateierweiterungen "
                                    "durchsucht werden soll."));
  QFont title = QApplication::font();
  title.setBold(true);
  constexpr int kIconAndButtons = 120;
  EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(caption) + kIconAndButtons);
}

// The three picture buttons above the tree say what they do.
TEST_F(NeuformTest, TreeButtonsHaveTipsThatSayWhatTheyDo) {
  struct Case {
    const char* button;
    const char* tip;
  } cases[] = {{"SB6", "Alle Zweige des Verzeichnisbaums zuklappen"},
               {"SB7", "Zum obersten Verzeichnis des Zweiges"},
               {"SB5", "Zum übergeordneten Verzeichnis"}};
  for (const Case& c : cases)
    EXPECT_EQ(Find<QToolButton>(c.button)->toolTip(), QString::fromUtf8(c.tip)) << c.button;
}

TEST_F(NeuformTest, DoubleClickMovesAPatternBetweenTheTwoLists) {
  TextListBox* chosen = List("LiBo1");
  TextListBox* pool = List("LiBo2");
  ASSERT_EQ(pool->lines(), (Lines{"*.bak", "*.dbx", "*.wbk", "*.~pa"}));

  // The row is made current before the signal is sent because the handlers take no item, as the
  // direct call of LiBo2DblClick below shows. Emitting the signal also tests that it is connected.
  pool->setCurrentRow(pool->indexOfText("*.bak"));
  emit pool->itemDoubleClicked(pool->currentItem());
  EXPECT_EQ(chosen->lines(), (Lines{"*.bak"}));
  EXPECT_EQ(pool->lines(), (Lines{"*.dbx", "*.wbk", "*.~pa"}));

  chosen->setCurrentRow(0);
  emit chosen->itemDoubleClicked(chosen->currentItem());
  EXPECT_EQ(chosen->count(), 0);
  // The returned pattern takes its sorted place at the top again instead of being appended.
  EXPECT_EQ(pool->lines(), (Lines{"*.bak", "*.dbx", "*.wbk", "*.~pa"}));

  // A pattern in both lists just leaves the one it is double-clicked in.
  dialog->SetExtensionList({"*.DBX"});
  // The comparison ignores case: "*.dbx" counts as already chosen because of "*.DBX". It leaves
  // the pool, and the chosen list keeps its own spelling without a second entry.
  pool->setCurrentRow(pool->indexOfText("*.dbx"));
  dialog->LiBo2DblClick();
  EXPECT_EQ(chosen->lines(), (Lines{"*.DBX"}));
  EXPECT_EQ(pool->lines(), (Lines{"*.bak", "*.wbk", "*.~pa"}));
}

// A trailing slash is cut from the picked folder, except for "/", which would have nothing left.
// The rows build on each other: the cancelled one expects the target set by the row before it.
TEST_F(NeuformTest, TargetFromTheFolderBrowser) {
  struct Case {
    std::optional<std::string> picked;
    std::string target;
  } cases[] = {
      {"/media/usb/", "/media/usb"},
      {"/", "/"},
      {"/daten/sicherung", "/daten/sicherung"},
      {std::nullopt, "/daten/sicherung"},  // cancelled: unchanged
  };
  for (const Case& c : cases) {
    fileDialogs.folders = {c.picked};
    dialog->Button4Click();
    EXPECT_EQ(Find<QLineEdit>("EVerz")->text().toStdString(), c.target);
  }
  EXPECT_EQ(fileDialogs.captions[0], "Bitte das gewünschte Laufwerk für die Räume auswählen");
}

TEST_F(NeuformTest, ExcludedFilesAreAddedOnlyWhenTheFirstPickedIsNew) {
  TextListBox* excluded = List("LiBo3");
  dialog->SetDirectoryList({"/q1", "/q2"});
  List("VList")->setCurrentRow(1);
  // The first pick is new and both files go in, sorted. The second begins with "/X/B.TXT", which
  // equals "/x/b.txt" apart from case, so the whole pick is dropped, "/x/c.txt" included. The
  // third is cancelled.
  fileDialogs.files = {Lines{"/x/b.txt", "/x/a.txt"}, Lines{"/X/B.TXT", "/x/c.txt"}, std::nullopt};
  dialog->BitBtn2Click();
  dialog->BitBtn2Click();
  dialog->BitBtn2Click();
  EXPECT_EQ(excluded->lines(), (Lines{"/x/a.txt", "/x/b.txt"}));
  // The file dialog starts in the directory that is current in VList, here row 1. With an empty
  // list, as tested next, it is given an empty start path.
  EXPECT_EQ(fileDialogs.fileDialogStarts, (Lines{"/q2", "/q2", "/q2"}));

  dialog->SetDirectoryList({});
  fileDialogs.files = {std::nullopt};
  dialog->BitBtn2Click();
  EXPECT_EQ(fileDialogs.fileDialogStarts.back(), "");

  excluded->setCurrentRow(0);
  dialog->LiBo3DblClick();
  EXPECT_EQ(excluded->lines(), (Lines{"/x/b.txt"}));

  // Names with a line break are shown and left out.
  fileDialogs.files = {Lines{"/x/d.txt", "/x/e\nf.txt", "/x/g\rh.txt"}};
  // The first name is new, so the pick is accepted. Of its three names only "/x/d.txt" is added;
  // the two with \n or \r are listed in the box.
  dialog->BitBtn2Click();
  EXPECT_EQ(excluded->lines(), (Lines{"/x/b.txt", "/x/d.txt"}));
  EXPECT_EQ(boxes.boxes.back().text,
            ApplyLineBreakRule(
                "Namen mit einem Zeilenumbruch können nicht in die Liste aufgenommen werden:"
                "\r/x/e\nf.txt\r/x/g\rh.txt"));
}

TEST_F(NeuformTest, CheckOfExcludedFilesAsksForEachMissingFileFromTheBottomUp) {
  data.writeFile("da.txt", "x");
  dialog->SetExclusionList({data / "da.txt", "/nicht/da/a", "/nicht/da/b"});
  // The first yes starts the check, the second removes "/nicht/da/b", and the no keeps
  // "/nicht/da/a". Going from the bottom up, a removal does not shift the rows still to be
  // visited.
  boxes.answers = {true, true, false};
  dialog->BitBtn3Click();
  EXPECT_EQ(List("LiBo3")->lines(), (Lines{"/nicht/da/a", data / "da.txt"}));
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].text,
            "Dateiliste überprüfen?\rNicht mehr vorhandene Dateien werden aus der Liste gelöscht.");
  EXPECT_EQ(boxes.boxes[1].text, "/nicht/da/b löschen?");
  EXPECT_EQ(boxes.boxes[2].text, "/nicht/da/a löschen?");

  boxes.boxes.clear();
  // With nothing to remove, the opening question is followed by a plain information box without a
  // beep.
  dialog->SetExclusionList({data / "da.txt"});
  boxes.answers = {true};
  dialog->BitBtn3Click();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1],
            (RecordedBox{RecordedBox::Information,
                         ApplyLineBreakRule("Alle Dateien sind vorhanden."), false}));
}

// Three runs in a row: cancelled in the folder browser, cancelled during the scan, and completed.
// Only the last may change the pool.
TEST_F(NeuformTest, PatternScanReplacesThePoolOnlyWhenComplete) {
  TempDir tree;
  tree.writeFile("a.txt", "");
  tree.writeFile("unter/b.DOC", "");
  tree.writeFile("unter/c.txt", "");
  TextListBox* pool = List("LiBo2");
  const Lines builtIn = pool->lines();

  fileDialogs.folders = {std::nullopt};
  dialog->BitBtn1Click();
  EXPECT_EQ(pool->lines(), builtIn);
  EXPECT_EQ(fileDialogs.captions[0],
            "Wählen Sie ein Verzeichnis, das nach Dateierweiterungen durchsucht werden soll.");

  // "Abbrechen" is pressed as soon as the scan lets messages run.
  bool scanButtonOff = false;
  QTimer::singleShot(0, dialog.get(), [&] {
    scanButtonOff = !Find<QPushButton>("BitBtn1")->isEnabled();
    Tfscan* progress = dialog->findChild<Tfscan*>();
    // A failed assertion leaves only this lambda, not the test, but that is enough to keep the
    // next line from using a null pointer.
    ASSERT_NE(progress, nullptr);
    progress->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  });
  fileDialogs.folders = {tree.path()};
  dialog->BitBtn1Click();
  EXPECT_TRUE(scanButtonOff) << "no second scan while one runs";
  EXPECT_EQ(pool->lines(), builtIn);
  EXPECT_EQ(dialog->findChild<Tfscan*>(), nullptr) << "the progress dialog is released";

  fileDialogs.folders = {tree.path()};
  dialog->BitBtn1Click();
  // Extensions are put in capitals and listed once, so a.txt and unter/c.txt share ".TXT", and
  // b.DOC shows that subfolders are searched. ".*" stands in front of them.
  EXPECT_EQ(pool->lines(), (Lines{".*", ".DOC", ".TXT"}));
  EXPECT_TRUE(Find<QPushButton>("BitBtn1")->isEnabled());
}

// The inner timer is queued before BitBtn1Click, so it fires while the scan lets messages run and
// presses OK in the middle of it. The dialog has to stay up until the scan has returned, and then
// still end as accepted, with the definition added and the pool unchanged.
TEST_F(NeuformTest, ClosingDuringAScanStopsItAndClosesAfterwards) {
  TempDir tree;
  tree.writeFile("a.txt", "");
  tree.writeFile("unter/b.doc", "");
  const Lines builtIn = List("LiBo2")->lines();
  fileDialogs.folders = {tree.path()};
  bool stillRunningAfterOk = false;
  WhileShown([&] {
    FillValidDefinition("Daten");
    QTimer::singleShot(0, dialog.get(), [&] {
      dialog->OKBtnClick();
      stillRunningAfterOk = dialog->isVisible();
    });
    dialog->BitBtn1Click();
  });
  EXPECT_TRUE(dialog->NewDefinition());
  EXPECT_TRUE(stillRunningAfterOk) << "the dialog waits for the scan to return";
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(List("LiBo2")->lines(), builtIn);
  EXPECT_EQ(Backups->Count(), 1);
}

TEST_F(NeuformTest, TypingInThePoolScrollsToTheFirstScannedExtension) {
  Lines scanned{".*", "*.bak"};
  // Four entries for each letter from A to S except B make 72 rows, enough to push ".TXT" out of
  // view. B is left out so that "*.bak" is the only entry that key could be taken to mean.
  for (char letter = 'A'; letter <= 'S'; ++letter)
    for (int i = 0; letter != 'B' && i < 4; ++i)
      scanned.push_back(std::string(".") + letter + std::to_string(i));
  scanned.push_back(".TXT");
  TextListBox* pool = List("LiBo2");
  pool->setLines(scanned);
  dialog->show();
  pool->setCurrentRow(2);
  QApplication::processEvents();
  // An item counts as visible as soon as part of it lies inside the viewport.
  auto visible = [&](const char* text) {
    QRect place = pool->visualItemRect(pool->item(pool->indexOfText(text)));
    return pool->viewport()->rect().intersects(place);
  };
  // Only the release is sent. Qt's own search by typing reacts to key presses and would move the
  // current row, which has to stay at 2.
  auto release = [&](int key) {
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(key)));
    QApplication::sendEvent(pool, &event);
  };
  ASSERT_FALSE(visible(".TXT"));

  release(Qt::Key_T);
  EXPECT_TRUE(visible(".TXT"));
  EXPECT_FALSE(visible(".A0"));
  EXPECT_EQ(pool->currentRow(), 2) << "the selection stays";

  // Nothing begins with ".Z"; "*.bak" is of the built-in form and never matches.
  const int scrolled = pool->horizontalScrollBar()->value();
  for (int key : {Qt::Key_Z, Qt::Key_B}) {
    release(key);
    EXPECT_EQ(pool->horizontalScrollBar()->value(), scrolled) << key;
  }

  release(Qt::Key_C);
  EXPECT_TRUE(visible(".C0"));
  dialog->hide();
}

TEST_F(NeuformTest, ShowRestoresPositionAndPoolAndResizeLaysOutTheColumns) {
  Optionen->Setneuformpos(30, 40, 700);
  // Written after the dialog was created but before it is shown: the pool is read again on
  // showing, sorted, and replaces the built-in patterns.
  ASSERT_EQ(WriteTextFile(data / "extens.dat", {"*.tmp", "*.alt"}), 0);
  dialog->show();
  QApplication::processEvents();
  EXPECT_EQ(dialog->pos(), QPoint(30, 40));
  EXPECT_EQ(dialog->width(), 700);
  EXPECT_EQ(List("LiBo2")->lines(), (Lines{"*.alt", "*.tmp"}));

  // At width 700 the tree ends at 324 and VList runs from 380 to 694, with the two small buttons
  // at 340 in the gap between them. BitBtn3 ends at 335, just left of BitBtn2 at 336.
  struct Expected {
    const char* control;
    QRect geometry;
  } expected[] = {
      {"IncludeBtn", {340, 140, 24, 24}}, {"ExcludeBtn", {340, 184, 24, 24}},
      {"VList", {380, 128, 314, 129}},    {"DT1", {4, 128, 320, 129}},
      {"Panel4", {4, 108, 320, 18}},      {"LiBo3", {4, 376, 354, 73}},
      {"BitBtn2", {336, 356, 20, 20}},    {"BitBtn3", {315, 356, 20, 20}},
      {"Panel2", {380, 326, 155, 125}},   {"Panel3", {536, 326, 155, 125}},
      {"DelBtn", {620, 12, 75, 25}},
  };
  for (const Expected& e : expected)
    EXPECT_EQ(Find(e.control)->geometry(), e.geometry) << e.control;
  EXPECT_EQ(Find("Label12")->geometry().left(), 380);
  EXPECT_EQ(Find("Label12")->width(), 314);

  // The 300 asked for is below the minimum, so Qt holds the width at the limit, while the height
  // of 568 is taken as given.
  dialog->resize(300, 568);
  QApplication::processEvents();
  EXPECT_EQ(dialog->width(), dialog->minimumWidth()) << "the width does not go below the limit";
  EXPECT_GE(dialog->minimumWidth(), 462);
  EXPECT_LE(dialog->minimumWidth(), 492);
  EXPECT_EQ(dialog->height(), 568);
  int32_t left, top, width;
  // Read while the dialog is still shown: resizing alone already stores the width, and it is the
  // limited one, not 300.
  Optionen->Getneuformpos(left, top, width);
  EXPECT_EQ(width, dialog->minimumWidth());
  dialog->hide();
}

// The steps only move the dialog, and WhileShown then cancels it, so the position is stored even
// without OK. The width was not touched and stays 520.
TEST_F(NeuformTest, CloseStoresThePosition) {
  Optionen->Setneuformpos(10, 20, 520);
  WhileShown([&] { dialog->move(50, 60); });
  dialog->NewDefinition();
  int32_t left, top, width;
  Optionen->Getneuformpos(left, top, width);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(top, 60);
  EXPECT_EQ(width, 520);
}

TEST_F(NeuformTest, ScreenshotShowsEveryTextWhole) {
  // 492 is the upper end of the range accepted above for the minimum width, so the texts are tried
  // in a layout about as narrow as the dialog gets.
  Optionen->Setneuformpos(0, 0, 492);
  CurrentBackup = Backups->AddBackup("Dokumente", "/media/sicherung", 0.0, 0.0);
  dialog->setWindowTitle(QStringLiteral("Datensicherung bearbeiten"));
  dialog->SetDeleteButtonVisible(true);
  dialog->SetName("Dokumente");
  dialog->SetTarget("/media/sicherung");
  dialog->SetDirectoryList({"/home/anna/Briefe", "/home/anna/Fotos"});
  dialog->SetExtensionList({"*.bak", "*.tmp"});
  dialog->SetExclusionList({"/home/anna/Briefe/entwurf.doc"});
  dialog->SetDatePick(EncodeDate(2005, 3, 1));
  dialog->SetTimePick(EncodeTime(9, 5, 0, 0));
  auto* tree = Find<QTreeView>("DT1");
  QEventLoop treeLoaded;
  // QFileSystemModel reads folders in the background, so the test waits for its signal, connected
  // before the dialog is shown. The old string form is needed because model() returns the base
  // class, which has no such signal. The 3000 ms timer ends the wait if the signal does not come.
  QObject::connect(tree->model(), SIGNAL(directoryLoaded(QString)), &treeLoaded, SLOT(quit()));
  QTimer::singleShot(3000, &treeLoaded, &QEventLoop::quit);
  dialog->show();
  treeLoaded.exec();
  QApplication::processEvents();
  EXPECT_EQ(ClippedTexts(*dialog), Lines{});
  // The picture is there to be looked at; no expectation depends on it.
  dialog->grab().save(QStringLiteral("/tmp/neuform.png"));
  dialog->hide();
}

}  // namespace
