/*
 * Runs the cleaner's window: a countdown empties the listed directories when it reaches zero,
 * unless the user steps in and edits the list first. The rows live in list_ and the grid shows a
 * copy: a change in list_ comes back through RowChanged, which rewrites the grid row and the hint.
 * The remaining seconds are kept in the text of Label1, and whether they run in Timer1. An event
 * filter on the whole application stops the countdown. The folder tree sets pathField_ and fills
 * CLB1, from which the add handlers take their directories.
 */
#include "fegro/window/tform1.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "fegro/list/folders.h"
#include "shared/errorbox.h"
#include "shared/fmxutils.h"
#include "shared/grundprc.h"
#include "shared/textutil.h"
#include "shared/widgets/qtext.h"
#include "ui_tform1.h"

using namespace fegro;
using namespace platform;
using namespace shared;
using namespace widgets;

namespace {

constexpr int kMarkerColumn = 0;
constexpr int kDirectoryColumn = 1;
constexpr int kCountColumn = 2;
// Height of the tree above the splitter when the add panel is built.
constexpr int kTreeHeight = 165;
// Where the window first appears.
constexpr QPoint kDesignedPlace(364, 186);

// Label2 and the line under the number, while the countdown runs and once it stopped.
constexpr char kRunningCaption[] = "Start des Löschvorganges in  Sekunden:";
constexpr char kRunningHint[] = "Eine Taste oder ein Klick hält den Countdown an.";
constexpr char kStoppedCaption[] = "Countdown angehalten.";
constexpr char kStoppedHint[] = "Ein Klick auf die Zahl setzt ihn fort.";

constexpr char kLineBreakRefusal[] =
    "hat einen Zeilenumbruch im Namen und kann nicht aufgenommen werden.";

// Stands for the drive test of a path: a real file-system path is absolute here.
bool IsFileSystemPath(const std::string& path) { return path.starts_with('/'); }

// Why a row shows "?".
const char* ReasonText(FolderCheck check) {
  switch (check) {
    case FolderCheck::kMissing:
      return "fehlt oder ist kein Verzeichnis";
    case FolderCheck::kUnreadable:
      return "kann nicht geöffnet werden";
    case FolderCheck::kNotAbsolute:
      return "kein absoluter Pfad";
    case FolderCheck::kLink:
      return "ist selbst ein Link";
    case FolderCheck::kForeignLink:
      return "fremder Link im Pfad";
    case FolderCheck::kProtected:
      return "„/“, persönlicher Ordner oder darüber";
    // A cleanable folder has no reason; callers take the empty text as a sign to show none.
    case FolderCheck::kCleanable:
      break;
  }
  return "";
}

constexpr char kCountUnknownText[] = "Anzahl „?“: nicht alle Dateien lesbar";

// The text of an error code behind a row's "?".
std::string CodeText(int32_t code) { return " (Fehlercode " + std::to_string(code) + ")"; }

bool AnyCountUnknown(const DirectoryList& list) {
  for (int row = 1; row <= list.FilledCount(); ++row)
    if (list.Row(row).count == kCountUnknown) return true;
  return false;
}

// Why the countdown did not start, or "".
std::string CountdownNote(const DirectoryList& list) {
  // Has a text for exactly the three states in which CountdownMayRun returns false. A new state
  // has to be placed in both.
  switch (list.listFile()) {
    case ListFile::kForeignOwner:
      return "Der Countdown läuft nicht: fegro.dat gehört einem anderen Benutzer.";
    case ListFile::kWritableByOthers:
      return "Der Countdown läuft nicht: Auch andere Benutzer dürfen fegro.dat ändern.";
    case ListFile::kUnreadable:
      return "Der Countdown läuft nicht: fegro.dat kann nicht gelesen werden (Fehlercode " +
             std::to_string(list.listReadError()) + ") und wird nicht überschrieben.";
    case ListFile::kMissing:
    case ListFile::kTrusted:
      break;
  }
  return "";
}

bool IsEnter(const QKeyEvent* key) {
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A key, a click or the wheel: what a user does in a control.
bool IsUserAction(const QEvent* event) {
  // Mouse moves and releases are left out, so moving the pointer over the window does not stop the
  // countdown.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()), list_(this) {
  ui_->setupUi(this);
  move(kDesignedPlace);
  // The distances of the designed layout, taken before any resize. KeepBitBtn3AtTheBottom works
  // from them.
  bitBtn3BottomGap_ = height() - ui_->BitBtn3->y();
  // bottom() is the last row inside the label, hence the 1. A label at y 100 with height 50 has
  // bottom() 149; with the button at y 160 the gap is 160 - 149 - 1 = 10.
  hintBottomGap_ = ui_->BitBtn3->y() - ui_->Hinweis->geometry().bottom() - 1;
  ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  ui_->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  ui_->BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // One row more than the list has, for the title row: 26 data rows need 27.
  ui_->SG->setGridRowCount(list_.RowCount() + 1);
  BuildFolderTree();
  BuildMenus();
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  // Comes after BuildFolderTree, because the tree has the selection model that is connected here
  // only once its model is set. Selecting "/" there happens before the connection, so it does not
  // run STVChange.
  ConnectHandlers();
  FormCreate();
  Timer1->start();
  // Has to follow the start of the timer, since the captions are chosen by whether it is active.
  ShowCountdownState();
}

// Ends the filter while ui_ still exists: eventFilter reads it, and the members are destroyed
// before QWidget deletes the child widgets.
TForm1::~TForm1() { qApp->removeEventFilter(this); }

void TForm1::BuildFolderTree() {
  folders_ = new QFileSystemModel(this);
  folders_->setOption(QFileSystemModel::DontWatchForChanges);
  folders_->setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
  folders_->setRootPath(QString());
  ui_->STV->setModel(folders_);
  // Column 0, the folder's name, is the one that stays.
  for (int column = 1; column < folders_->columnCount(); ++column) ui_->STV->hideColumn(column);
  // The one top-level item, the root of the file system, expanded and selected.
  const QModelIndex top = folders_->index(QStringLiteral("/"));
  ui_->STV->expand(top);
  ui_->STV->setCurrentIndex(top);
  // At a splitter height of 400 the tree gets 165 and the lower part 235.
  ui_->Splitter1->setSizes({kTreeHeight, ui_->Splitter1->height() - kTreeHeight});
}

void TForm1::BuildMenus() {
  Pop = new QMenu(this);
  Pop->setObjectName(QStringLiteral("Pop"));
  Pop->addActions(ui_->SG->actions());
  Pop2 = new QMenu(this);
  Pop2->setObjectName(QStringLiteral("Pop2"));
  Pop2->addActions(ui_->CLB1->actions());
}

void TForm1::ConnectHandlers() {
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(ui_->BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(ui_->BB4, &QPushButton::clicked, this, &TForm1::BB4Click);
  connect(ui_->BB5, &QPushButton::clicked, this, &TForm1::Label3Click);
  connect(ui_->SG, &QAbstractItemView::clicked, this, &TForm1::SGClick);
  connect(ui_->SG, &QAbstractItemView::doubleClicked, this, &TForm1::SGDblClick);
  connect(ui_->SG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Sets the state of the remove action for the selected row before the menu appears.
    PopPopup();
    Pop->popup(ui_->SG->viewport()->mapToGlobal(at));
  });
  connect(ui_->CLB1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Pop2->popup(ui_->CLB1->viewport()->mapToGlobal(at)); });
  connect(ui_->Loeschen, &QAction::triggered, this, &TForm1::LoeschenClick);
  connect(ui_->Alleentfernen1, &QAction::triggered, this, &TForm1::Alleentfernen1Click);
  connect(ui_->Aktualisieren1, &QAction::triggered, this, &TForm1::Aktualisieren1Click);
  connect(ui_->Sortieren1, &QAction::triggered, this, &TForm1::Sortieren1Click);
  connect(ui_->Allemarkieren1, &QAction::triggered, this, &TForm1::Allemarkieren1Click);
  connect(ui_->Auswahlaufheben1, &QAction::triggered, this, &TForm1::Auswahlaufheben1Click);
  connect(ui_->Auswahlumkehren1, &QAction::triggered, this, &TForm1::Auswahlumkehren1Click);
  connect(ui_->Hinzufgen1, &QAction::triggered, this, &TForm1::BB4Click);
  connect(ui_->STV, &QAbstractItemView::clicked, this, &TForm1::STVClick);
  connect(ui_->STV, &QAbstractItemView::doubleClicked, this, &TForm1::STVDblClick);
  connect(ui_->STV->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TForm1::STVChange);
  connect(ui_->CLB1, &QListWidget::itemChanged, this, &TForm1::CLB1ClickCheck);
  // Every event of the window passes eventFilter, wherever it lands: a key or a click
  // anywhere stops the countdown.
  qApp->installEventFilter(this);
}

// Sees the events of every object in the application before their receivers do. Returning true
// keeps an event from its receiver. The branch for Label1 has to come first, because the general
// test after it would stop the countdown that a click on the number is meant to switch.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->Label1) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      Label1Click();
    // The number switches the countdown itself; its clicks go no further, where they
    // would stop it.
    return IsUserAction(event) || event->type() == QEvent::MouseButtonRelease;
  }
  // Objects that are not widgets pass here too, so the type is tested before the cast. A message
  // box or an open menu is a window of its own, so actions there do not count; the menu handlers
  // that change the list stop the countdown themselves. The event is not consumed and still does
  // its normal work.
  if (IsUserAction(event) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this)
    StopCountdown();
  if (watched == ui_->Label3 && event->type() == QEvent::MouseButtonDblClick) {
    Label3DblClick();
  } else if (watched == ui_->STV && event->type() == QEvent::KeyPress &&
             IsEnter(static_cast<QKeyEvent*>(event))) {
    // Enter on a folder chosen by the keys adds it, as a double-click does.
    STVDblClick();
    // Consumed, so the tree does not act on Enter as well.
    return true;
  } else if (watched == ui_->Panel1 && event->type() == QEvent::Resize) {
    Panel1Resize();
  } else if (watched == ui_->Panel2 && event->type() == QEvent::Resize) {
    KeepBitBtn3AtTheBottom();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
  // The list is loaded at the first activation; a window manager that shows the
  // window without activating it must not leave the list unloaded, or the end of
  // the countdown would save an empty list over fegro.dat.
  QTimer::singleShot(0, this, [this] {
    // By the time this runs, changeEvent may already have loaded the list.
    if (!listLoaded_) FormActivate();
  });
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The event also comes when the window loses activation; only gaining it counts.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TForm1::FormCreate() {
  // This text is the countdown's store: Timer1Timer reads the number back from it each second.
  ui_->Label1->setText(QString::number(kCountdownStart));
  ui_->SG->setColumnWidth(kMarkerColumn, 20);
  ui_->SG->setColumnWidth(kCountColumn, 100);
  ui_->SG->setCell(kMarkerColumn, 0, " ");
  ui_->SG->setCell(kDirectoryColumn, 0, DirectoryList::kTitle);
  ui_->SG->setCell(kCountColumn, 0, "Anzahl Dateien");
}

void TForm1::FormShow() { Panel1Resize(); }

void TForm1::FormActivate() {
  ui_->SG->viewport()->repaint();
  if (listLoaded_) return;
  // Set before loading, so an activation that arrives meanwhile does not load again. LoadList does
  // not look for duplicates, so a second run would append every directory once more.
  listLoaded_ = true;
  list_.LoadList();
  // The constructor has already started the timer, so a list file that does not allow the
  // countdown has to stop it here.
  if (!list_.CountdownMayRun()) StopCountdown();
  // Needed although RowChanged updates the hint too: an unreadable or empty file adds no row, and
  // its note would not appear.
  ShowHint();
}

void TForm1::Panel1Resize() {
  StringGrid* grid = ui_->SG;
  grid->setGeometry(ui_->Panel1->rect());
  // The directory column takes what the other two leave: with a client width of 500 and columns of
  // 20 and 100 it becomes 500 - 20 - 100 - 4 = 376.
  grid->setColumnWidth(kDirectoryColumn, grid->clientWidth() - grid->columnWidth(kMarkerColumn) -
                                             grid->columnWidth(kCountColumn) - 4);
}

void TForm1::KeepBitBtn3AtTheBottom() {
  // The button moves first, because the height of the hint is worked out from its new position.
  // With the button at y 160, a gap of 10 and the hint at y 100, the hint becomes 50 high.
  ui_->BitBtn3->move(ui_->BitBtn3->x(), ui_->Panel2->height() - bitBtn3BottomGap_);
  QLabel* hint = ui_->Hinweis;
  hint->resize(hint->width(), ui_->BitBtn3->y() - hintBottomGap_ - hint->y());
}

void TForm1::ShowHint() {
  std::string text = CountdownNote(list_);
  std::vector<FolderCheck> reasons;
  for (int row = 1; row <= list_.FilledCount(); ++row) {
    const ListRow& cells = list_.Row(row);
    // Each reason is collected once, however many rows share it: three missing directories and one
    // link give two lines.
    if (cells.marker == kMarkerMissing && *ReasonText(cells.check) &&
        std::find(reasons.begin(), reasons.end(), cells.check) == reasons.end())
      reasons.push_back(cells.check);
  }
  // Puts the reasons in the order of the enum, so the text does not depend on the order of the
  // rows.
  std::sort(reasons.begin(), reasons.end());
  if (!reasons.empty()) {
    if (!text.empty()) text += "\n\n";
    text += "Mit „?“ markiert – wird nicht geleert:";
    for (FolderCheck reason : reasons) text += std::string("\n– ") + ReasonText(reason);
  }
  // Right below the reasons, where it fits.
  if (AnyCountUnknown(list_)) {
    if (!text.empty()) text += reasons.empty() ? "\n\n" : "\n";
    text += kCountUnknownText;
  }
  ui_->Hinweis->setText(ToQString(text));
}

// May be called at any time, also when the timer is already stopped. The number in Label1 stays,
// so Label1Click can go on from it.
void TForm1::StopCountdown() {
  Timer1->stop();
  ui_->BitBtn2->setEnabled(true);
  ShowCountdownState();
}

void TForm1::ShowCountdownState() {
  // Reads the timer itself, so call this after starting or stopping it.
  const bool running = Timer1->isActive();
  ui_->Label2->setText(QString::fromUtf8(running ? kRunningCaption : kStoppedCaption));
  ui_->Countdownhinweis->setText(QString::fromUtf8(running ? kRunningHint : kStoppedHint));
}

void TForm1::Timer1Timer() {
  const int value = ui_->Label1->text().toInt() - 1;
  ui_->Label1->setText(QString::number(value));
  // Paints the number at once: at 0 the deletion follows directly and holds up the event loop
  // until it is done.
  ui_->Label1->repaint();
  // From "1" the value becomes 0 and the end runs. EndOfCountdown stops the timer first, so no
  // further tick takes the number below zero.
  if (value == 0) EndOfCountdown(list_, *this);
}

void TForm1::Label1Click() {
  if (Timer1->isActive()) {
    Timer1->stop();
  } else {
    // Goes on from the number shown, beginning with a full second.
    Timer1->start();
  }
  ui_->BitBtn2->setEnabled(true);
  ShowCountdownState();
}

void TForm1::BitBtn1Click() {
  StopCountdown();
  ShowAddPanel(true);
}

void TForm1::ShowAddPanel(bool visible) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{ui_->PTV, ui_->Label3, ui_->BB4, ui_->BB5})
    control->setVisible(visible);
  // The panel's buttons lie where the hint is.
  ui_->Hinweis->setVisible(!visible);
}

void TForm1::Label3Click() { ShowAddPanel(false); }

void TForm1::BitBtn2Click() {
  // The key or click that worked the button has passed eventFilter, so the countdown is already
  // stopped while the question is open.
  if (AskYesNo("Alle Dateien in den aufgelisteten Verzeichnissen löschen?")) list_.CleanAll();
}

void TForm1::BitBtn3Click() {
  // A failed save is logged by SaveList; the window closes in any case.
  list_.SaveList();
  close();
}

void TForm1::SGClick() { StopCountdown(); }

void TForm1::SGDblClick() {
  const int row = ui_->SG->selectedRow();
  if (!list_.IsFree(row)) ExploreFolder(list_.Row(row).directory);
}

// Relies on selectedRow giving a data row, from 1 to RowCount(): Row throws for any other, the
// title row 0 included.
void TForm1::PopPopup() { ui_->Loeschen->setEnabled(!list_.IsFree(ui_->SG->selectedRow())); }

void TForm1::LoeschenClick() {
  StopCountdown();
  // Taken before the question is asked, so the row named in it is the row that is removed.
  const int row = ui_->SG->selectedRow();
  if (AskYesNo(list_.Row(row).directory + "\r" + " aus der Liste entfernen?")) list_.RemoveRow(row);
}

void TForm1::Alleentfernen1Click() {
  StopCountdown();
  if (AskYesNo("Alle Verzeichnisse aus der Liste entfernen?")) list_.RemoveAllRows();
}

void TForm1::Aktualisieren1Click() { list_.RefreshCounts(); }

void TForm1::Sortieren1Click() {
  StopCountdown();
  list_.SortRows();
}

void TForm1::STVClick() { StopCountdown(); }

// Gives the folder's path in the bytes the file system uses, or an empty string when these cannot
// be determined. Callers test the result with IsFileSystemPath.
std::string TForm1::NodePath(const QModelIndex& node) const {
  const QString shown = folders_->filePath(node);
  // The replacement character stands where bytes could not be decoded. Without one, the shown text
  // converts back to the real path.
  if (!shown.contains(QChar::ReplacementCharacter)) return ToStdString(shown);
  // A name that is not valid UTF-8: its bytes are those of the one subfolder of the
  // folder above that is shown the same way.
  const std::string parent = NodePath(node.parent());
  // The call above has resolved the parent the same way, up to a folder that is shown without
  // loss. If one of them could not be told, neither can this one.
  if (!IsFileSystemPath(parent)) return std::string();
  std::vector<std::string> subdirectories;
  ListSubdirectories(parent, subdirectories);
  std::string found;
  for (const std::string& subdirectory : subdirectories) {
    if (ToQString(NamePart(subdirectory)) != folders_->fileName(node)) continue;
    // The names "a" plus byte FF and "a" plus byte FE both appear as "a" and one replacement
    // character. Choosing one of them could list, and later empty, the wrong folder.
    if (!found.empty()) return std::string();  // two names shown alike
    found = subdirectory;
  }
  return found;
}

void TForm1::STVChange() {
  ui_->CLB1->clear();
  ui_->BB4->setText(QStringLiteral("Hinzufügen"));
  const QModelIndex current = ui_->STV->currentIndex();
  const std::string path = NodePath(current);
  if (!IsFileSystemPath(path)) {
    // A folder whose name cannot be told from another's: none is chosen.
    if (IsFileSystemPath(ToStdString(folders_->filePath(current)))) {
      // Forgets the folder chosen before, so the add button cannot add it in place of this one. A
      // node without any path does not come here and leaves the field as it was.
      pathField_.clear();
      ui_->Label3->clear();
    }
    CLB1ClickCheck();
    return;
  }
  // Holds the real bytes, while Label3 may show replacement characters. Adding therefore works
  // from this field and not from the label.
  pathField_ = path;
  ui_->Label3->setText(ToQString(path));
  std::vector<std::string> subdirectories;
  ListSubdirectories(path, subdirectories);
  // ListSubdirectories puts the same prefix before each name: for "/home/a" it is "/home/a/", 8
  // characters, so "/home/a/docs" leaves "docs".
  const size_t nameStart = AddBackslash(path).size();
  for (const std::string& subdirectory : subdirectories) {
    // The line holds the bare name, because BB4Click joins it to the parent again to get the path.
    const int index = ui_->CLB1->addLine(LeftChars(subdirectory.substr(nameStart), 255));
    QListWidgetItem* entry = ui_->CLB1->item(index);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
  }
  // A folder without subfolders adds no entry and so sends no itemChanged; the button still has to
  // be brought up to date.
  CLB1ClickCheck();
}

// Adds the folder in pathField_, which STVChange has set. AddDirectory does not look for
// duplicates, so IsInList has to be asked before it. Success brings no message; the new row shows
// it.
void TForm1::STVDblClick() {
  const std::string& path = pathField_;
  if (TrimText(path).empty()) {
    ShowInfo("Es ist kein Verzeichnis ausgewählt.", false);
  } else if (list_.IsInList(path)) {
    ShowInfo("Das Verzeichnis\r" + path + "\r" + "ist bereits vorhanden.", true);
  } else if (!IsFileSystemPath(path)) {
    ShowInfo("Kein gültiges Verzeichnis.", true);
  } else if (!list_.AddDirectory(path)) {
    ShowInfo("Das Verzeichnis\r" + path + "\r" + kLineBreakRefusal, true);
  }
}

void TForm1::BB4Click() {
  // CLB1 holds the subfolders of pathField_, so a ticked "docs" under "/home/a" becomes
  // "/home/a/docs".
  const std::string parent = AddBackslash(pathField_);
  std::vector<std::string> folders;
  for (int i = 0; i < ui_->CLB1->count(); ++i)
    if (ui_->CLB1->item(i)->checkState() == Qt::Checked)
      folders.push_back(parent + ui_->CLB1->lineAt(i));
  // With no subfolder ticked the folder of the path field itself is added.
  if (folders.empty()) {
    if (TrimText(pathField_).empty()) {
      ShowInfo("Es ist kein Verzeichnis ausgewählt.", false);
      return;
    }
    folders.push_back(pathField_);
  }
  // The names bind by position, so they depend on the order of the members in AddCounts.
  const auto [added, present, refused] = list_.AddDirectories(folders);
  const auto counted = [](int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(ForCount(count, one, many));
  };
  // This line appears even when nothing was added; the other two only for a count above 0.
  std::string text = counted(added, "Verzeichnis hinzugefügt.", "Verzeichnisse hinzugefügt.");
  if (present > 0)
    text += "\r" + counted(present, "Verzeichnis war bereits in der Liste.",
                           "Verzeichnisse waren bereits in der Liste.");
  if (refused > 0)
    text += "\r" + counted(refused,
                           "Verzeichnis hat einen Zeilenumbruch im Namen und kann nicht "
                           "aufgenommen werden.",
                           "Verzeichnisse haben einen Zeilenumbruch im Namen und können nicht "
                           "aufgenommen werden.");
  ShowInfo(text, present > 0 || refused > 0);
}

int TForm1::CheckedCount() const {
  int checked = 0;
  for (int i = 0; i < ui_->CLB1->count(); ++i)
    if (ui_->CLB1->item(i)->checkState() == Qt::Checked) ++checked;
  return checked;
}

void TForm1::CLB1ClickCheck() {
  const int checked = CheckedCount();
  // Without a tick the button stays usable while a folder is chosen, because BB4Click then adds
  // that folder itself.
  ui_->BB4->setEnabled(checked > 0 || !pathField_.empty());
  // Three ticks give "3 hinzufügen".
  ui_->BB4->setText(checked > 0 ? QString::number(checked) + QStringLiteral(" hinzufügen")
                                : QStringLiteral("Hinzufügen"));
}

void TForm1::SetAllChecks(const std::function<Qt::CheckState(Qt::CheckState)>& newState) {
  {
    // Each setCheckState that changes an entry would otherwise send itemChanged and count all the
    // ticks again: 200 entries would mean up to 200 counts of 200 entries. The block ends with the
    // inner braces.
    const QSignalBlocker quiet(ui_->CLB1);
    for (int i = 0; i < ui_->CLB1->count(); ++i) {
      QListWidgetItem* entry = ui_->CLB1->item(i);
      entry->setCheckState(newState(entry->checkState()));
    }
  }
  ui_->CLB1->viewport()->update();
  // One count stands in for the signals held back above.
  CLB1ClickCheck();
}

void TForm1::Allemarkieren1Click() {
  SetAllChecks([](Qt::CheckState) { return Qt::Checked; });
}

void TForm1::Auswahlaufheben1Click() {
  SetAllChecks([](Qt::CheckState) { return Qt::Unchecked; });
}

void TForm1::Auswahlumkehren1Click() {
  SetAllChecks(
      [](Qt::CheckState state) { return state == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
}

void TForm1::Label3DblClick() { ExploreFolder(pathField_); }

void TForm1::RowChanged(int row) {
  StringGrid* grid = ui_->SG;
  // The title is grid row 0, so data row n is grid row n: data row 27 needs 28 grid rows.
  if (grid->gridRowCount() <= row) grid->setGridRowCount(row + 1);
  const ListRow& cells = list_.Row(row);
  grid->setCell(kMarkerColumn, row, cells.marker);
  grid->setCell(kDirectoryColumn, row, cells.directory);
  grid->setCell(kCountColumn, row, cells.count);
  std::string reason = cells.marker == kMarkerMissing ? ReasonText(cells.check) : "";
  // The code is added only for an unreadable folder; the other checks say enough by their text.
  if (!reason.empty() && cells.check == FolderCheck::kUnreadable) reason += CodeText(cells.error);
  // An empty reason is set as well, which clears the hint of what the row held before.
  for (int column : {kMarkerColumn, kDirectoryColumn}) grid->setCellHint(column, row, reason);
  grid->setCellHint(kCountColumn, row,
                    cells.count == kCountUnknown && cells.error
                        ? "Nicht alle Dateien konnten gelesen werden" + CodeText(cells.error)
                        : "");
  // The hint sums up all rows, so a change in one can add or remove a reason.
  ShowHint();
}

// repaint() draws at once. update() would wait for the event loop, which does not run while
// LoadList or CleanAll works.
void TForm1::Repaint() { ui_->SG->viewport()->repaint(); }

void TForm1::CloseWindow() { close(); }
