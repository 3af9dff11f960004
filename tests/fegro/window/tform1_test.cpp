/*
 * Drives the real window through its controls, inside a temporary directory that is also the
 * working directory, so that the window loads and saves the fegro.dat there. A test writes the
 * list first and then calls Start, since the list is loaded when the window is activated. It then
 * acts by sent events, by triggered actions or by calling handlers directly, and reads the result
 * from the grid, the hint, the recorded message boxes and the files on disk. Answers to questions
 * must be queued before the step that asks them.
 */
#include "fegro/window/tform1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shared/errorbox.h"
#include "shared/widgets/stringgrid.h"
#include "tests/fegro/fixtures.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/input.h"
#include "tests/support/tempdir.h"

using namespace widgets;

namespace fs = std::filesystem;

namespace {

// sendEvent delivers at once and straight to the target, whether or not it has the focus, so the
// key's effect is complete on return. Shortcuts do not fire this way; the tests for them use
// PressShortcut.
void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

void TurnWheel(QWidget* target) {
  const QPointF at(5, 5);
  // An angle delta of 120 is one notch of a usual wheel, and the negative sign turns it towards
  // the user.
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

void Click(QWidget* target, QPoint at) {
  SendMouse(target, QEvent::MouseButtonPress, at);
  SendMouse(target, QEvent::MouseButtonRelease, at);
}

// Qt reports the second press of a double-click as MouseButtonDblClick in place of another
// MouseButtonPress, so the sequence is press, release, double-click, release.
void DoubleClick(QWidget* target, QPoint at) {
  Click(target, at);
  SendMouse(target, QEvent::MouseButtonDblClick, at);
  SendMouse(target, QEvent::MouseButtonRelease, at);
}

// Runs the event loop until the condition holds or a few seconds have passed.
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before events are handled, so one that already holds returns without
  // running the loop. It is called many times and once more at the end, and must therefore have no
  // side effects.
  while (!condition() && clock.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  return condition();
}

// Counts files and directories at every depth, without the directory itself: one file in one
// subfolder gives 2. The iterator lists a link to a directory but does not enter it, and it throws
// if the directory is missing.
int EntryCount(const std::string& directory) {
  return static_cast<int>(std::distance(fs::recursive_directory_iterator(directory),
                                        fs::recursive_directory_iterator()));
}

// Holds the window together with what it works on: its directory, the recorder that answers
// message boxes and the one that takes calls to the file manager. googletest builds a new fixture
// for each test, so neither files nor answers carry over.
class TForm1Test : public ::testing::Test {
 protected:
  // Shows the window as the program does and lets it load the list.
  void Start() {
    // May be called again within a test: the new window is built first, then the assignment
    // destroys the old one. Pointers to controls taken before that are dangling afterwards, so
    // fetch them anew.
    form = std::make_unique<TForm1>();
    form->show();
    // Showing the window only queues events; they have to be handled here for the activation to
    // load the list.
    QApplication::processEvents();
  }
  // Replaces the whole file, so it also resets an earlier list. It has no effect on a window that
  // has already loaded one. An empty vector leaves just the heading.
  void WriteList(const std::vector<std::string>& directories) {
    std::string content = "Verzeichnisse\r\n";
    for (const std::string& directory : directories) content += directory + "\r\n";
    temp.writeFile("fegro.dat", content);
  }
  template <typename T>
  T* Find(const char* name) {
    return FindControl<T>(*form, name);
  }
  StringGrid* Grid() { return Find<StringGrid>("SG"); }
  QTimer* Timer() { return Find<QTimer>("Timer1"); }
  QLabel* Number() { return Find<QLabel>("Label1"); }
  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
  QListWidget* CheckList() { return Find<QListWidget>("CLB1"); }
  QAction* Action(const char* name) { return Find<QAction>(name); }
  // The centre of a data row's directory cell in the grid's viewport.
  QPoint RowPoint(int row) {
    // Rows are counted here as cell() counts them, with the heading as row 0, while the model
    // counts data rows from 0. RowPoint(3) is therefore model row 2, and SelectRow shifts by one
    // in the same way.
    return Grid()->visualRect(Grid()->model()->index(row - 1, 1)).center();
  }
  void SelectRow(int row) { Grid()->setCurrentCell(row - 1, 1); }
  // Selects a folder in the tree, as a click on it does.
  void SelectFolder(const std::string& path) {
    auto* tree = Find<QTreeView>("STV");
    // The cast is unchecked and relies on the tree showing the file system model directly; a proxy
    // model in between would make it undefined behaviour.
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    tree->setCurrentIndex(model->index(QString::fromStdString(path)));
  }
  void Check(const std::string& name) {
    auto items = CheckList()->findItems(QString::fromStdString(name), Qt::MatchExactly);
    // Guards the access to items[0]. A failing ASSERT leaves just this helper, so the calling test
    // is marked as failed but runs on.
    ASSERT_EQ(items.size(), 1) << name;
    items[0]->setCheckState(Qt::Checked);
  }
  std::vector<std::string> SavedLines() { return CrLfLines(temp.readFile("fegro.dat")); }
  std::string Hint() { return Find<QLabel>("Hinweis")->text().toStdString(); }
  // Waits until the folder tree has listed the folder's subfolders.
  void WaitForTreeListing(const std::string& path) {
    auto* model = static_cast<QFileSystemModel*>(Find<QTreeView>("STV")->model());
    const QModelIndex folder = model->index(QString::fromStdString(path));
    // QFileSystemModel lists folders on another thread and hands the entries over through events,
    // so fetchMore merely starts the work. One row ends the wait, and further entries may still
    // follow. A folder without subfolders fails after the full waiting time.
    model->fetchMore(folder);
    ASSERT_TRUE(WaitFor([&] { return model->rowCount(folder) > 0; })) << path;
  }

  // The order of the members matters: cwd is built from temp, so temp has to come first.
  TempDir temp;
  WorkingDirectory cwd{temp.path()};
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  // Declared last and so destroyed first, while the recorders and the directory are still there.
  std::unique_ptr<TForm1> form;
};

TEST_F(TForm1Test, StartsCountingDownFromTenWithTheListLoaded) {
  temp.writeFile("a/one", "1");
  // The count takes in files at every depth but not the folders: one and sub/two make 2, with sub
  // itself left out.
  temp.writeFile("a/sub/two", "2");
  WriteList({temp / "a", temp / "missing"});
  Start();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Fegro"));
  EXPECT_EQ(Number()->text(), QStringLiteral("10"));
  EXPECT_TRUE(Timer()->isActive());
  EXPECT_EQ(Timer()->interval(), 1000);
  EXPECT_FALSE(Button("BitBtn2")->isEnabled());
  for (const char* hidden : {"PTV", "Label3", "BB4", "BB5"})
    EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
  EXPECT_EQ(Grid()->gridRowCount(), 27);
  EXPECT_EQ(Grid()->cell(2, 0), "Anzahl Dateien");
  EXPECT_EQ(Grid()->cell(1, 1), temp / "a");
  EXPECT_EQ(Grid()->cell(2, 1), "2");
  EXPECT_EQ(Grid()->cell(0, 2), "?");
  // Row 3 is the first free one. If a second activation loaded the list again and appended to it,
  // the paths would show up here.
  EXPECT_EQ(Grid()->cell(1, 3), "");
  // Another activation (a message box closing) does not load the list again.
  form->FormActivate();
  EXPECT_EQ(Grid()->cell(1, 3), "");
}

TEST_F(TForm1Test, MenusHoldTheirItemsWithShortcuts) {
  Start();
  struct Item {
    const char* menu;
    const char* action;
    const char* caption;
    const char* shortcut;
  } items[] = {{"Pop", "Loeschen", "&Entfernen", "Del"},
               {"Pop", "Alleentfernen1", "&Alle entfernen", "Ctrl+X"},
               {"Pop", "Aktualisieren1", "Aktualisieren", ""},
               {"Pop", "Sortieren1", "&Sortieren", "Ctrl+S"},
               {"Pop2", "Allemarkieren1", "&Alle auswählen", "Ctrl+A"},
               {"Pop2", "Auswahlaufheben1", "Auswahl auf&heben", "Ctrl+H"},
               {"Pop2", "Auswahlumkehren1", "Auswahl &umkehren", "Ctrl+K"},
               {"Pop2", "Hinzufgen1", "Hinzu&fügen", "Ctrl+F"}};
  for (const Item& item : items) {
    QAction* action = Action(item.action);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(Find<QMenu>(item.menu)->actions().contains(action)) << item.action;
    EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
    // toString gives the portable form by default, so the expected texts do not depend on the
    // language of the system. An empty string stands for an action without a shortcut.
    EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(item.shortcut));
  }
}

TEST_F(TForm1Test, CountdownAtZeroCleansSavesAndCloses) {
  temp.writeFile("a/one", "1");
  temp.writeFile("a/sub/.two", "2");
  temp.writeFile("b/three", "3");
  WriteList({temp / "a", temp / "b"});
  Start();
  // What holds at the moment the window closes.
  struct Closing : QObject {
    std::function<void()> record;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Close) record();
      return false;
    }
  } closing;
  std::vector<std::string> atClose;
  closing.record = [&] {
    atClose = {Timer()->isActive() ? "running" : "stopped",
               Button("BitBtn2")->isEnabled() ? "enabled" : "disabled",
               std::to_string(EntryCount(temp / "a") + EntryCount(temp / "b")) + " entries",
               std::to_string(SavedLines().size()) + " lines"};
  };
  form->installEventFilter(&closing);
  // Restarts the running timer with one millisecond, so the ten ticks pass almost at once.
  Timer()->setInterval(1);

  ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
  EXPECT_EQ(Number()->text(), QStringLiteral("0"));
  // The two directories together hold five entries at first: one, sub, .two and three, with sub
  // counted as a folder... so zero entries here means that hidden files and subfolders went too,
  // and 27 lines that the list was saved before closing.
  EXPECT_EQ(atClose, (std::vector<std::string>{"stopped", "enabled", "0 entries", "27 lines"}));
  EXPECT_EQ(SavedLines().at(2), temp / "b");
  EXPECT_EQ(Grid()->cell(0, 1), ">");
  EXPECT_EQ(Grid()->cell(2, 1), "0");
  EXPECT_TRUE(fs::is_directory(temp / "a"));
}

TEST_F(TForm1Test, AClickIntoTheGridStopsTheCountdownAndTheNumberResumesIt) {
  Start();
  // Calling the handler stands for a tick of the timer, so two calls take the number from 10 to 8
  // without waiting.
  form->Timer1Timer();
  form->Timer1Timer();
  ASSERT_EQ(Number()->text(), QStringLiteral("8"));

  Click(Grid()->viewport(), RowPoint(3));
  EXPECT_FALSE(Timer()->isActive());
  EXPECT_TRUE(Button("BitBtn2")->isEnabled());
  EXPECT_EQ(Grid()->selectedRow(), 3);
  // Setting the interval of a stopped timer does not start it. A timer still running would be due
  // after a millisecond and could change the number.
  Timer()->setInterval(1);
  QApplication::processEvents();
  EXPECT_EQ(Number()->text(), QStringLiteral("8"));

  Timer()->setInterval(100);  // slow enough that the wait below sees every number
  Click(Number(), QPoint(5, 5));
  EXPECT_TRUE(Timer()->isActive());
  ASSERT_TRUE(WaitFor([&] { return Number()->text() == QStringLiteral("7"); }));
  Click(Number(), QPoint(5, 5));  // and stops it again
  EXPECT_FALSE(Timer()->isActive());
  EXPECT_EQ(Number()->text(), QStringLiteral("7"));
}

TEST_F(TForm1Test, AnyUserActionInTheGridStopsTheCountdown) {
  WriteList({"/nowhere/A", "/nowhere/B"});
  // The actions look up Grid() when they run and not when the table is built. That is needed
  // because Start replaces the window, and its controls, for each case.
  struct Case {
    const char* what;
    std::function<void()> act;
    bool stops;
  } cases[] = {
      {"arrow key", [&] { PressKey(Grid(), Qt::Key_Down); }, true},
      {"page key", [&] { PressKey(Grid(), Qt::Key_PageDown); }, true},
      {"wheel", [&] { TurnWheel(Grid()->viewport()); }, true},
      {"right button",
       [&] {
         SendMouse(Grid()->viewport(), QEvent::MouseButtonPress, RowPoint(2), Qt::RightButton);
       },
       true},
      {"scroll bar",
       [&] { SendMouse(Grid()->verticalScrollBar(), QEvent::MouseButtonPress, QPoint(2, 2)); },
       true},
      {"mouse only moved",
       [&] {
         // Built by hand because no button may be held: moving the mouse over the grid is the one
         // case here that leaves the countdown running.
         QMouseEvent move(QEvent::MouseMove, RowPoint(1), Grid()->mapToGlobal(RowPoint(1)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
         QApplication::sendEvent(Grid()->viewport(), &move);
       },
       false},
  };
  for (const Case& c : cases) {
    Start();
    c.act();
    EXPECT_EQ(Timer()->isActive(), !c.stops) << c.what;
    EXPECT_EQ(Button("BitBtn2")->isEnabled(), c.stops) << c.what;
  }
  // A new window again, so that the selection starts in row 1 and one press of the down key leads
  // to row 2.
  Start();
  PressKey(Grid(), Qt::Key_Down);
  EXPECT_EQ(Grid()->selectedRow(), 2);  // the key did its own work too
}

TEST_F(TForm1Test, AListOthersMayChangeIsShownButTheCountdownWaits) {
  temp.writeFile("a/f", "x");
  WriteList({temp / "a"});
  // Mode 0664 lets the group write. It has to be set after WriteList, which creates the file, and
  // before Start, which looks at it.
  ASSERT_EQ(chmod((temp / "fegro.dat").c_str(), 0664), 0);
  Start();
  EXPECT_FALSE(Timer()->isActive());
  EXPECT_TRUE(Button("BitBtn2")->isEnabled());
  EXPECT_EQ(Number()->text(), QStringLiteral("10"));
  EXPECT_EQ(Grid()->cell(1, 1), temp / "a");
  EXPECT_EQ(Grid()->cell(2, 1), "1");
  EXPECT_EQ(Hint(), "Der Countdown läuft nicht: Auch andere Benutzer dürfen fegro.dat ändern.");
  EXPECT_TRUE(temp.exists("a/f"));
  // A click on the number still starts it: the user has seen the list.
  Click(Number(), QPoint(5, 5));
  EXPECT_TRUE(Timer()->isActive());
}

TEST_F(TForm1Test, AListThatCannotBeReadIsReportedAndNeverSavedOver) {
  // A directory under the name of the list makes reading fail although the name exists. That is a
  // different case from a missing file, with which the countdown does start.
  temp.makeDir("fegro.dat");  // there, but no file
  Start();
  EXPECT_FALSE(Timer()->isActive());
  EXPECT_EQ(Hint(),
            "Der Countdown läuft nicht: fegro.dat kann nicht gelesen werden (Fehlercode 5) und "
            "wird nicht überschrieben.");
  // This button normally saves the list before closing. Here it must close without touching what
  // is there, as the directory check below confirms.
  Button("BitBtn3")->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(fs::is_directory(temp / "fegro.dat"));
}

TEST_F(TForm1Test, TheHintSaysWhyRowsShowAQuestionMark) {
  temp.makeDir("real");
  fs::create_directory_symlink(temp / "real", temp / "link");
  // A name longer than the file system allows: an error of opening it, with its code.
  const std::string tooLong = temp / (std::string(300, 'x') + "/innen");
  // Rows 1 to 5 each have a reason of their own: not absolute, missing, the root, a link, a name
  // that cannot be opened. Row 6 is an ordinary directory and stays unmarked.
  WriteList({"relativ", temp / "fehlt", "/", temp / "link", tooLong, temp / "real"});
  Start();
  form->StopCountdown();
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(Grid()->cell(0, row), "?") << row;
  EXPECT_EQ(Grid()->cell(2, 5), "?");
  // The reasons appear in a fixed order and not in that of the rows: the missing directory of row
  // 2 comes before the relative path of row 1. The line on the unknown count follows at the end.
  EXPECT_EQ(Hint(),
            "Mit „?“ markiert – wird nicht geleert:\n– fehlt oder ist kein Verzeichnis\n– kann "
            "nicht geöffnet werden\n– kein absoluter Pfad\n– ist selbst ein Link\n– „/“, "
            "persönlicher Ordner oder darüber\nAnzahl „?“: nicht alle Dateien lesbar");
  // item() takes the data row first and counts from 0, while cell() takes the column first and
  // counts the heading as row 0. So item(4, 2) here and cell(2, 5) above are the same place.
  EXPECT_EQ(Grid()->item(0, 0)->toolTip(), QStringLiteral("kein absoluter Pfad"));
  EXPECT_EQ(Grid()->item(4, 1)->toolTip(),
            QStringLiteral("kann nicht geöffnet werden (Fehlercode 206)"));
  EXPECT_EQ(Grid()->item(4, 2)->toolTip(),
            QStringLiteral("Nicht alle Dateien konnten gelesen werden (Fehlercode 206)"));
  EXPECT_EQ(Grid()->item(5, 1)->toolTip(), QString());
  EXPECT_EQ(Grid()->item(5, 2)->toolTip(), QString());
  // Removing the rows takes their reasons out of the hint.
  boxes.answers = {true};
  form->Alleentfernen1Click();
  EXPECT_EQ(Hint(), "");
}

TEST_F(TForm1Test, ScreenshotShowsTheHintWhole) {
  // Every reason and the note of an unknown count, below the note of the countdown.
  WriteList({"relativ", "/nowhere/x", "/", "/nowhere/y", "/" + std::string(300, 'x') + "/y"});
  ASSERT_EQ(chmod((temp / "fegro.dat").c_str(), 0664), 0);
  temp.makeDir("home");
  Start();
  form->StopCountdown();
  QApplication::processEvents();
  EXPECT_EQ(ClippedTexts(*form), std::vector<std::string>{});
  // The picture is for looking at; nothing checks it or whether it could be written.
  form->grab().save(QStringLiteral("/tmp/fegro-hint.png"));
  // The add panel's buttons take the hint's place.
  form->BitBtn1Click();
  EXPECT_FALSE(Find<QLabel>("Hinweis")->isVisible());
  form->Label3Click();
  EXPECT_TRUE(Find<QLabel>("Hinweis")->isVisible());
}

TEST_F(TForm1Test, AFolderWithALineBreakInItsNameCannotBeAdded) {
  // The list keeps one path per line, so a name with a line break would come back as two entries.
  // Both ways of adding have to refuse it: the double-click in the tree and the ticks in the
  // subfolder list.
  temp.makeDir("top/x\n.");
  temp.makeDir("top/y");
  Start();
  form->BitBtn1Click();
  SelectFolder(temp / "top/x\n.");
  form->STVDblClick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            ApplyLineBreakRule("Das Verzeichnis\r" + (temp / "top/x\n.") +
                               "\rhat einen Zeilenumbruch im Namen und kann nicht aufgenommen "
                               "werden."));
  SelectFolder(temp / "top");
  Check("x\n.");
  Check("y");
  Button("BB4")->click();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1],
            (RecordedBox{RecordedBox::Information,
                         ApplyLineBreakRule("1 Verzeichnis hinzugefügt.\r1 Verzeichnis hat "
                                            "einen Zeilenumbruch im Namen und kann nicht "
                                            "aufgenommen werden."),
                         true}));
  // The refused folder takes up no row, so y stands in the first one.
  EXPECT_EQ(Grid()->cell(1, 1), temp / "top/y");
  EXPECT_EQ(Grid()->cell(1, 2), "");
  Button("BitBtn3")->click();
  std::vector<std::string> expected{"Verzeichnisse", temp / "top/y"};
  // Resizing fills the expected list with empty strings, as the file has 26 rows below the heading
  // whether they are filled or not.
  expected.resize(27);
  EXPECT_EQ(SavedLines(), expected);
}

TEST_F(TForm1Test, AFolderWhoseNameIsNotUtf8IsAddedWithItsBytesAndEmptied) {
  // The byte E9 on its own is not valid UTF-8, so Qt shows U+FFFD in its place. The folder made
  // below has that very character in its name, and the two look alike on screen while their bytes
  // differ.
  const std::string latin1 = temp / "top/caf\xE9";
  const std::string shown = temp / "top/caf\uFFFD";
  temp.writeFile("top/caf\xE9/one", "1");
  temp.writeFile("top/caf\xE9/sub/two", "2");
  temp.makeDir("top/caf\xEF\xBF\xBD");  // a valid name that looks the same
  Start();
  form->BitBtn1Click();
  SelectFolder(temp / "top");
  WaitForTreeListing(temp / "top");
  ASSERT_EQ(CheckList()->count(), 2);
  CheckList()->item(0)->setCheckState(Qt::Checked);
  CheckList()->item(1)->setCheckState(Qt::Checked);
  Button("BB4")->click();
  std::vector<std::string> added = {Grid()->cell(1, 1), Grid()->cell(1, 2)};
  EXPECT_EQ(added, (std::vector<std::string>{shown, shown}));  // the grid shows text
  boxes.answers = {true, true};
  form->Alleentfernen1Click();

  // Through the tree: a name shown like another cannot be told apart and is not taken.
  SelectFolder(shown);
  // The path field stays empty because the shown name fits two folders, and the double-click then
  // finds nothing chosen.
  EXPECT_EQ(Find<QLabel>("Label3")->text(), QString());
  form->STVDblClick();
  EXPECT_EQ(boxes.boxes.back().text, ApplyLineBreakRule("Es ist kein Verzeichnis ausgewählt."));
  EXPECT_EQ(Grid()->cell(1, 1), "");
  fs::remove(temp / "top/caf\xEF\xBF\xBD");
  // Goes to the parent and back because choosing the index that is already current reports no
  // change, and the path field would not be worked out again.
  SelectFolder(temp / "top");
  SelectFolder(shown);
  form->STVDblClick();
  EXPECT_EQ(Grid()->cell(2, 1), "2");
  boxes.answers = {true};
  Button("BitBtn2")->click();
  EXPECT_EQ(Grid()->cell(0, 1), ">");
  EXPECT_EQ(Grid()->cell(2, 1), "0");
  EXPECT_TRUE(fs::is_empty(latin1));
  Button("BitBtn3")->click();
  // The file holds the original bytes and not the replacement character of the grid, so the next
  // start finds the same folder.
  EXPECT_EQ(SavedLines().at(1), latin1);
}

TEST_F(TForm1Test, HandlersThatStopTheCountdown) {
  struct Case {
    const char* name;
    std::function<void(TForm1&)> act;
    bool stops;
  } cases[] = {{"BitBtn1Click", [](TForm1& f) { f.BitBtn1Click(); }, true},
               {"SGClick", [](TForm1& f) { f.SGClick(); }, true},
               {"STVClick", [](TForm1& f) { f.STVClick(); }, true},
               {"LoeschenClick", [](TForm1& f) { f.LoeschenClick(); }, true},
               {"Alleentfernen1Click", [](TForm1& f) { f.Alleentfernen1Click(); }, true},
               {"Sortieren1Click", [](TForm1& f) { f.Sortieren1Click(); }, true},
               {"Aktualisieren1Click", [](TForm1& f) { f.Aktualisieren1Click(); }, false},
               {"PopPopup", [](TForm1& f) { f.PopPopup(); }, false}};
  for (const Case& c : cases) {
    // No list is written in this test: a missing fegro.dat counts as an empty list and lets the
    // countdown run. Each handler needs a new window because a stopped countdown stays stopped.
    Start();
    c.act(*form);
    EXPECT_EQ(Timer()->isActive(), !c.stops) << c.name;
    EXPECT_EQ(Button("BitBtn2")->isEnabled(), c.stops) << c.name;
  }
}

TEST_F(TForm1Test, AddingCheckedSubfoldersReportsThoseAlreadyListed) {
  temp.makeDir("top/a");
  temp.makeDir("top/b");
  temp.makeDir("top/c");
  WriteList({temp / "top/a"});
  Start();
  Button("BitBtn1")->click();
  EXPECT_FALSE(Timer()->isActive());
  EXPECT_TRUE(Find<QWidget>("PTV")->isVisible());
  SelectFolder(temp / "top");
  EXPECT_EQ(Find<QLabel>("Label3")->text().toStdString(), temp / "top");
  ASSERT_EQ(CheckList()->count(), 3);
  Check("a");
  Check("b");
  Button("BB4")->click();

  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The last field is true here because one of the ticked folders was left out; the plain counts
  // in the next test have false.
  EXPECT_EQ(boxes.boxes[0],
            (RecordedBox{RecordedBox::Information,
                         ApplyLineBreakRule("1 Verzeichnis hinzugefügt.\r"
                                            "1 Verzeichnis war bereits in der Liste."),
                         true}));
  EXPECT_EQ(Grid()->cell(1, 1), temp / "top/a");
  EXPECT_EQ(Grid()->cell(1, 2), temp / "top/b");
  EXPECT_EQ(Grid()->cell(1, 3), "");
  EXPECT_EQ(CheckList()->item(1)->checkState(), Qt::Checked);  // marks stay
}

// The counts name their folders in the singular for one: "1 Verzeichnis hinzugefügt.".
TEST_F(TForm1Test, AddingWithNoneListedGivesThePlainCount) {
  for (const char* name : {"x", "y", "z"}) temp.makeDir(std::string("top/") + name);
  Start();
  form->BitBtn1Click();
  SelectFolder(temp / "top");
  struct Case {
    std::vector<std::string> ticked;
    std::string text;
  } cases[] = {{{"x"}, "1 Verzeichnis hinzugefügt."}, {{"y", "z"}, "2 Verzeichnisse hinzugefügt."}};
  for (const Case& c : cases) {
    boxes.boxes.clear();
    // Ticks stay after adding, so they are cleared first. Otherwise x would still be ticked in the
    // second case and be reported as already listed.
    Action("Auswahlaufheben1")->trigger();
    for (const std::string& name : c.ticked) Check(name);
    Action("Hinzufgen1")->trigger();
    EXPECT_EQ(
        boxes.boxes,
        (std::vector<RecordedBox>{{RecordedBox::Information, ApplyLineBreakRule(c.text), false}}));
  }
  EXPECT_EQ(boxes.beeps, 0);
  EXPECT_EQ(Grid()->cell(1, 1), temp / "top/x");
  EXPECT_EQ(Grid()->cell(1, 3), temp / "top/z");
}

TEST_F(TForm1Test, TheAddButtonCaptionFollowsTheTicks) {
  // Created out of order and in mixed case to show the sorting. The hidden folder must be listed,
  // the plain file must not.
  for (const char* name : {"b", "a", "C", ".hidden"}) temp.makeDir(std::string("top/") + name);
  temp.writeFile("top/file", "not a folder");
  Start();
  form->BitBtn1Click();
  SelectFolder(temp / "top");
  std::vector<std::string> names;
  for (int i = 0; i < CheckList()->count(); ++i)
    names.push_back(CheckList()->item(i)->text().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a", "b", "C"}));  // sorted, case ignored

  QPushButton* add = Button("BB4");
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* caption;
    bool enabled;
  } steps[] = {
      // With no tick "Hinzufügen" adds the path field's folder itself.
      {"filled", [] {}, "Hinzufügen", true},
      {"tick a", [&] { Check("a"); }, "1 hinzufügen", true},
      {"tick b", [&] { Check("b"); }, "2 hinzufügen", true},
      {"invert", [&] { Action("Auswahlumkehren1")->trigger(); }, "2 hinzufügen", true},
      {"all", [&] { Action("Allemarkieren1")->trigger(); }, "4 hinzufügen", true},
      {"none", [&] { Action("Auswahlaufheben1")->trigger(); }, "Hinzufügen", true},
      {"invert again", [&] { Action("Auswahlumkehren1")->trigger(); }, "4 hinzufügen", true},
      {"other folder", [&] { SelectFolder(temp / "top/a"); }, "Hinzufügen", true}};
  // The steps build on one another. With a and b ticked out of four, inverting leaves .hidden and
  // C, again 2; after clearing, inverting ticks all 4. Choosing another folder fills the list anew
  // and so drops the ticks.
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(add->text(), QString::fromUtf8(step.caption)) << step.what;
    EXPECT_EQ(add->isEnabled(), step.enabled) << step.what;
  }
  // The panel closes with "Fertig" and keeps its content.
  Button("BB5")->click();
  EXPECT_FALSE(Find<QWidget>("PTV")->isVisible());
  EXPECT_FALSE(Find<QWidget>("Label3")->isVisible());
  EXPECT_EQ(Find<QLabel>("Label3")->text().toStdString(), temp / "top/a");
}

// Before any folder is chosen there is nothing to add.
TEST_F(TForm1Test, WithoutAChosenFolderNothingIsAdded) {
  Start();
  form->BitBtn1Click();
  EXPECT_FALSE(Button("BB4")->isEnabled());
  // The menu action still runs while the button is disabled, so the handler itself has to cope
  // with no chosen folder, and says so in a box.
  Action("Hinzufgen1")->trigger();
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{
                             {RecordedBox::Information,
                              ApplyLineBreakRule("Es ist kein Verzeichnis ausgewählt."), false}}));
  EXPECT_EQ(Grid()->cell(1, 1), "");
}

// By keys alone: a folder chosen with the arrow keys enables "Hinzufügen", Enter in the
// tree adds it as a double-click does, and "Hinzufügen" without a tick adds it too.
TEST_F(TForm1Test, AFolderChosenByTheKeysIsAddedByEnterOrHinzufuegen) {
  temp.makeDir("a");
  temp.makeDir("b");
  Start();
  form->BitBtn1Click();
  // The helper's own ASSERT ends just the helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(WaitForTreeListing(temp.path()));
  auto* tree = Find<QTreeView>("STV");
  SelectFolder(temp / "a");
  tree->scrollTo(tree->currentIndex());  // its branch open, as the keys leave it
  // The tree lists a folder's entries as they come: the keys act once b is shown below a.
  const auto* folders = static_cast<QFileSystemModel*>(tree->model());
  ASSERT_TRUE(WaitFor([&] {
    return tree->indexBelow(tree->currentIndex()) ==
           folders->index(QString::fromStdString(temp / "b"));
  }));
  PressKey(tree, Qt::Key_Down);
  EXPECT_EQ(Find<QLabel>("Label3")->text().toStdString(), temp / "b");
  EXPECT_TRUE(Button("BB4")->isEnabled());
  PressKey(tree, Qt::Key_Return);
  EXPECT_EQ(Grid()->cell(1, 1), temp / "b");
  // Enter adds without a message, as the double-click does, while the button below reports the
  // count.
  EXPECT_TRUE(boxes.boxes.empty());

  PressKey(tree, Qt::Key_Up);
  EXPECT_EQ(Find<QLabel>("Label3")->text().toStdString(), temp / "a");
  Button("BB4")->click();
  EXPECT_EQ(Grid()->cell(1, 2), temp / "a");
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{{RecordedBox::Information,
                                       ApplyLineBreakRule("1 Verzeichnis hinzugefügt."), false}}));
}

// The yellow path field lies under the subfolder list, not over its last entry.
TEST_F(TForm1Test, ThePathFieldLeavesTheSubfolderListWhole) {
  Start();
  form->BitBtn1Click();
  QWidget* panel = Find<QWidget>("Panel2");
  // geometry() is relative to the parent widget, so the list's rectangle is first brought into the
  // coordinates of Panel2. The comparison holds as long as the path field and the button are
  // direct children of that panel.
  const QRect list(CheckList()->mapTo(panel, QPoint(0, 0)), CheckList()->size());
  const QRect pathField = Find<QLabel>("Label3")->geometry();
  EXPECT_FALSE(list.intersects(pathField)) << list.bottom() << " " << pathField.top();
  EXPECT_FALSE(list.intersects(Button("BB4")->geometry()));
}

// The line under the number says that a key or a click stops the countdown, and it does,
// wherever in the window; a stopped countdown says so and how it goes on.
TEST_F(TForm1Test, TheCountdownSaysWhatStopsItAndThatItStopped) {
  // The two spaces before "Sekunden" belong to the text, which is compared exactly.
  const QString running = QStringLiteral("Start des Löschvorganges in  Sekunden:");
  const QString runningHint = QStringLiteral("Eine Taste oder ein Klick hält den Countdown an.");
  const QString stopped = QStringLiteral("Countdown angehalten.");
  const QString stoppedHint = QStringLiteral("Ein Klick auf die Zahl setzt ihn fort.");
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"key in the grid", [&] { PressKey(Grid(), Qt::Key_Down); }},
      {"key on a button", [&] { PressKey(Button("BitBtn3"), Qt::Key_Tab); }},
      {"click beside the buttons", [&] { Click(Find<QWidget>("Panel2"), QPoint(5, 150)); }},
      {"click on the caption", [&] { Click(Find<QLabel>("Label2"), QPoint(5, 5)); }},
      {"wheel over the hint", [&] { TurnWheel(Find<QLabel>("Hinweis")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    // One tick first, so that the number is 9: a stop that set it back to 10 would be noticed.
    form->Timer1Timer();
    EXPECT_EQ(Find<QLabel>("Label2")->text(), running);
    EXPECT_EQ(Find<QLabel>("Countdownhinweis")->text(), runningHint);
    c.act();
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(Number()->text(), QStringLiteral("9"));
    EXPECT_EQ(Find<QLabel>("Label2")->text(), stopped);
    EXPECT_EQ(Find<QLabel>("Countdownhinweis")->text(), stoppedHint);
    EXPECT_EQ(ClippedTexts(*form), std::vector<std::string>{});
  }
  // The number goes on from where it stopped, and says so again.
  Click(Number(), QPoint(5, 5));
  EXPECT_TRUE(Timer()->isActive());
  EXPECT_EQ(Find<QLabel>("Label2")->text(), running);
  EXPECT_EQ(Find<QLabel>("Countdownhinweis")->text(), runningHint);
}

TEST_F(TForm1Test, DoubleClickInTheTreeAddsThePathFieldsFolder) {
  temp.makeDir("top/new");
  WriteList({temp / "top/listed"});
  temp.makeDir("top/listed");
  Start();
  form->BitBtn1Click();
  // Three double-clicks give two boxes: one for no selection, one for the folder already listed.
  // Adding the new folder succeeds silently.
  form->STVDblClick();  // nothing selected yet
  SelectFolder(temp / "top/listed");
  form->STVDblClick();
  SelectFolder(temp / "top/new");
  form->STVDblClick();

  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0],
            (RecordedBox{RecordedBox::Information,
                         ApplyLineBreakRule("Es ist kein Verzeichnis ausgewählt."), false}));
  EXPECT_EQ(boxes.boxes[1],
            (RecordedBox{RecordedBox::Information,
                         ApplyLineBreakRule("Das Verzeichnis\r" + (temp / "top/listed") + "\r" +
                                            "ist bereits vorhanden."),
                         true}));
  EXPECT_EQ(Grid()->cell(1, 2), temp / "top/new");
}

TEST_F(TForm1Test, RemovingRowsAsksFirst) {
  WriteList({"/nowhere/A", "/nowhere/B", "/nowhere/C"});
  Start();
  SelectRow(2);
  // The answers are used up in order: the first question is declined and the row stays, the second
  // is accepted and C moves up from row 3 to row 2.
  boxes.answers = {false, true};
  Action("Loeschen")->trigger();
  EXPECT_EQ(Grid()->cell(1, 2), "/nowhere/B");
  Action("Loeschen")->trigger();
  EXPECT_EQ(Grid()->cell(1, 2), "/nowhere/C");
  EXPECT_EQ(Grid()->cell(1, 3), "");
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1],
            (RecordedBox{RecordedBox::Question, "/nowhere/B\r aus der Liste entfernen?", false}));

  boxes.answers = {true};
  Action("Alleentfernen1")->trigger();
  EXPECT_EQ(boxes.boxes.back().text, "Alle Verzeichnisse aus der Liste entfernen?");
  EXPECT_EQ(Grid()->cell(1, 1), "");
  // The grid keeps its 26 rows and the heading even when the list is empty.
  EXPECT_EQ(Grid()->gridRowCount(), 27);
}

TEST_F(TForm1Test, ShortcutsWorkInTheirOwnControl) {
  temp.makeDir("top/a");
  temp.makeDir("top/b");
  WriteList({"/nowhere/A", "/nowhere/B"});
  Start();
  form->activateWindow();
  // Qt offers shortcuts to the active window, and activation arrives through events, so it has to
  // be awaited before a key is pressed.
  ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }));
  form->BitBtn1Click();
  SelectFolder(temp / "top");

  EXPECT_TRUE(PressShortcut(CheckList(), Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(form->CheckedCount(), 2);
  // False means that nothing took the key. The Delete shortcut belongs to the grid, so pressing it
  // in the check list must not even raise the question.
  EXPECT_FALSE(PressShortcut(CheckList(), Qt::Key_Delete, Qt::NoModifier));  // the grid's key
  EXPECT_TRUE(boxes.boxes.empty());

  SelectRow(1);
  boxes.answers = {true};
  EXPECT_TRUE(PressShortcut(Grid(), Qt::Key_Delete, Qt::NoModifier));
  EXPECT_EQ(boxes.boxes.back().text, "/nowhere/A\r aus der Liste entfernen?");
  EXPECT_EQ(Grid()->cell(1, 1), "/nowhere/B");
  EXPECT_FALSE(PressShortcut(Grid(), Qt::Key_H, Qt::ControlModifier));  // the check list's key
  EXPECT_EQ(form->CheckedCount(), 2);
}

TEST_F(TForm1Test, RemoveIsOfferedOnlyForARowThatHoldsADirectory) {
  WriteList({"/nowhere/A"});
  Start();
  // Row 1 comes twice to show that the action is enabled again after a free row has disabled it.
  for (auto [row, enabled] : {std::pair{1, true}, std::pair{2, false}, std::pair{1, true}}) {
    SelectRow(row);
    form->PopPopup();
    EXPECT_EQ(Action("Loeschen")->isEnabled(), enabled) << row;
  }
}

TEST_F(TForm1Test, SortingStopsAndSortsRefreshingDoesNeither) {
  temp.makeDir("b");
  temp.makeDir("A");
  WriteList({temp / "b", temp / "A"});
  Start();
  // Written after the list was loaded, so the count of 1 can come only from refreshing.
  temp.writeFile("b/new", "n");
  Action("Aktualisieren1")->trigger();
  EXPECT_TRUE(Timer()->isActive());
  EXPECT_EQ(Grid()->cell(2, 1), "1");
  Action("Sortieren1")->trigger();
  EXPECT_FALSE(Timer()->isActive());
  EXPECT_EQ(Grid()->cell(1, 1), temp / "A");
  EXPECT_EQ(Grid()->cell(1, 2), temp / "b");
}

TEST_F(TForm1Test, DoubleClicksOpenTheFolderInTheFileManager) {
  // The leading space is deliberate: the path must reach the file manager just as it is listed.
  WriteList({" /nowhere/untrimmed"});
  temp.makeDir("top");
  Start();
  DoubleClick(Grid()->viewport(), RowPoint(1));
  DoubleClick(Grid()->viewport(), RowPoint(2));  // a free row: nothing
  form->BitBtn1Click();
  SelectFolder(temp / "top");
  DoubleClick(Find<QLabel>("Label3"), QPoint(3, 3));
  EXPECT_EQ(launcher.explored, (std::vector<std::string>{" /nowhere/untrimmed", temp / "top"}));
}

TEST_F(TForm1Test, StartingTheDeletionByHandAsksAndKeepsTheWindowOpen) {
  temp.writeFile("a/f", "x");
  WriteList({temp / "a"});
  // Kept to show at the end that deleting by hand does not write the list, unlike the countdown,
  // which saves before it closes.
  const std::string before = temp.readFile("fegro.dat");
  Start();
  form->StopCountdown();
  boxes.answers = {false, true};
  Button("BitBtn2")->click();
  EXPECT_TRUE(temp.exists("a/f"));
  Button("BitBtn2")->click();
  EXPECT_FALSE(temp.exists("a/f"));
  EXPECT_EQ(boxes.boxes.back().text, "Alle Dateien in den aufgelisteten Verzeichnissen löschen?");
  EXPECT_EQ(Grid()->cell(0, 1), ">");
  EXPECT_EQ(Grid()->cell(2, 1), "0");
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(temp.readFile("fegro.dat"), before);
}

TEST_F(TForm1Test, EndingWithTheButtonSavesWithoutDeleting) {
  temp.writeFile("a/f", "x");
  WriteList({temp / "a", temp / "b"});
  Start();
  SelectRow(2);
  boxes.answers = {true};
  // Removes b in the window alone; the button below is what brings the change into the file.
  form->LoeschenClick();
  Button("BitBtn3")->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(temp.exists("a/f"));
  std::vector<std::string> expected{"Verzeichnisse", temp / "a"};
  expected.resize(27);
  EXPECT_EQ(SavedLines(), expected);
}

TEST_F(TForm1Test, TheCloseBoxNeitherSavesNorDeletes) {
  temp.writeFile("a/f", "x");
  WriteList({temp / "a"});
  const std::string before = temp.readFile("fegro.dat");
  Start();
  // Clears the list in the window, so there is an unsaved change that closing has to discard.
  boxes.answers = {true};
  form->Alleentfernen1Click();
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(temp.readFile("fegro.dat"), before);
  EXPECT_TRUE(temp.exists("a/f"));
}

TEST_F(TForm1Test, ResizingWidensTheDirectoryColumnAndKeepsTheEndButtonAtTheBottom) {
  Start();
  QPushButton* end = Button("BitBtn3");
  const int gap = form->height() - end->geometry().bottom();
  form->resize(form->width() + 100, form->height() + 50);
  QApplication::processEvents();
  StringGrid* grid = Grid();
  EXPECT_EQ(grid->columnWidth(0), 20);
  EXPECT_EQ(grid->columnWidth(2), 100);
  // The middle column takes what the two fixed ones leave, less 4 pixels: a client width of 500
  // would give 500 - 20 - 100 - 4 = 376.
  EXPECT_EQ(grid->columnWidth(1), grid->clientWidth() - 20 - 100 - 4);
  EXPECT_EQ(form->height() - end->geometry().bottom(), gap);
  // The panel keeps its width, so the extra 100 pixels go to the grid.
  EXPECT_EQ(Find<QWidget>("Panel2")->width(), 264);
}

}  // namespace
