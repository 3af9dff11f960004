/*
 * Edits one backup definition in a modal dialog. The caller fills the widgets through the setters,
 * then NewDefinition or EditDefinition runs the dialog and, once it is accepted, passes the
 * widgets' contents to the store and writes the lists to their files. Until then the widgets alone
 * hold the changes; only a confirmed deletion acts on the stored definitions while the dialog is
 * open. Closing goes through done, which puts off the close during an extension scan and otherwise
 * lets FormCloseQuery check the entries. Changing, deleting and saving the lists act on
 * CurrentBackup, so it must name the right definition beforehand.
 */
#include "arkivo/windows/neuform.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "arkivo/store/backups.h"
#include "arkivo/store/definitionfiles.h"
#include "arkivo/store/optio.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/boxpresenter.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/scandir.h"
#include "shared/textutil.h"
#include "shared/widgets/fdirscan.h"
#include "shared/widgets/filedialogs.h"
#include "shared/widgets/namefield.h"
#include "shared/widgets/qtext.h"
#include "ui_neuform.h"

using namespace shared;
using namespace store;
using namespace widgets;
using namespace windows;

namespace {

// Client sizes: the window is 500 x 595 with its frame, at least 470 wide.
constexpr int kClientHeight = 568;
// The 470 of the whole window less 8 for the frame. The constructor raises this minimum when the
// hint in Label4 needs more room.
constexpr int kMinimumClientWidth = 462;
// With the fixed client height of 568 the bar starts at y = 523.
constexpr int kButtonBarHeight = 45;

// Takes the date and the time of day from the same number, so a single value fills both halves of
// the result.
QDateTime DateTimeOf(double dateValue) {
  int year, month, day, hour, minute, second, millisecond;
  DecodeDate(dateValue, year, month, day);
  DecodeTime(dateValue, hour, minute, second, millisecond);
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond));
}

// Inverse of DateTimeOf: date and time are encoded separately and their sum is the one number that
// holds both.
double DateValueOf(const QDateTime& moment) {
  QDate date = moment.date();
  QTime time = moment.time();
  return EncodeDate(date.year(), date.month(), date.day()) +
         EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

// Yields one line more than there are separators: "a\rb" gives "a" and "b", "a\r" gives "a" and an
// empty line, and an empty text gives a single empty line.
std::vector<std::string> SplitAtCR(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
    lines.push_back(text.substr(start, cr - start));
  // The rest after the last separator has no "\r" behind it, so the loop does not collect it.
  lines.push_back(text.substr(start));
  return lines;
}

// Places the child at the right edge of its parent, keeping its distance.
void AnchorRight(QWidget* child, int distance) {
  // The parent must already have its new width. In a parent 200 wide, a child 20 wide at distance
  // 30 lands at x = 150.
  child->move(child->parentWidget()->width() - distance - child->width(), child->y());
}

}  // namespace

// The window flags give a title but no close box, so the dialog is left by its buttons or by
// Escape, which QDialog also leads to done.
TFNeu::TFNeu(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFNeu>()) {
  // Creates the widgets that ui_ points to, so it has to come before any other use of them.
  ui_->setupUi(this);

  // Arial rather than the desktop's wider sans face: the texts must fit the designed
  // widths.
  setFont(ArialFont(11));
  SetBackground(this, kPaleYellow);
  SetBackground(ui_->Panel1, kStripYellow);
  for (QLabel* caption :
       {ui_->Label1, ui_->Label3, ui_->Label5, ui_->Label16, ui_->Label11, ui_->Label8}) {
    // The fonts must be set before the adjustSize loop below, which measures each text in its
    // current font.
    caption->setFont(ArialFont(13, true));
    SetTextColour(caption, kNavy);
  }
  for (QPushButton* arrow : {ui_->IncludeBtn, ui_->ExcludeBtn, ui_->ExAllBtn})
    SetFontSize(arrow, 11, true);
  // Labels without a designed width take the width of their text.
  for (QLabel* sized : {ui_->Label1, ui_->Label3, ui_->Label5, ui_->Label16, ui_->Label11,
                        ui_->Label8, ui_->Label7, ui_->DstLabel, ui_->Label9, ui_->Label10})
    sized->adjustSize();

  ui_->SB6->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
  ui_->SB7->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
  ui_->SB5->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  ui_->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  ui_->BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

  // The program's own date and time forms, DD.MM.YYYY and HH:MM, whatever the desktop's
  // locale (a two-digit year would be read back in the wrong century).
  ui_->DatePick->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  ui_->TimePick->setDisplayFormat(QStringLiteral("HH:mm"));

  // The one-line hint above the folder tree may need more than its designed width
  // with the fonts here; the dialog then does not get narrower than the hint.
  QLabel* hint = ui_->Label4;
  // Only ever widens the label: a hint that fits its designed width keeps it.
  hint->resize(std::max(hint->width(), hint->sizeHint().width()), hint->height());
  // The left margin is repeated on the right. A hint at x = 8 that is 480 wide asks for 8 + 480 +
  // 8 = 496, which then wins over 462.
  setMinimumWidth(std::max(kMinimumClientWidth, hint->x() + hint->width() + hint->x()));
  // Equal minimum and maximum fix the height, so the user can change only the width and FormResize
  // has to deal with horizontal positions alone.
  setMinimumHeight(kClientHeight);
  setMaximumHeight(kClientHeight);

  // A starting content for the pool; FormShow replaces it when a stored pool can be read.
  ui_->LiBo2->setLines(kBuiltInPatterns);
  buildFolderTree();
  LimitNameLength(ui_->EName, static_cast<int>(kShortFieldCapacity),
                  ToStdString(ui_->Label2->text()));

  connect(ui_->IncludeBtn, &QPushButton::clicked, this, &TFNeu::IncludeBtnClick);
  connect(ui_->ExcludeBtn, &QPushButton::clicked, this, &TFNeu::ExcludeBtnClick);
  connect(ui_->ExAllBtn, &QPushButton::clicked, this, &TFNeu::ExcAllBtnClick);
  connect(ui_->VList, &QListWidget::itemSelectionChanged, this, [this] {
    // Selection changes made by code while the focus is elsewhere, such as filling the list before
    // the dialog is shown, are passed over.
    if (ui_->VList->hasFocus()) VListClick();
  });
  connect(ui_->SB5, &QToolButton::clicked, this, &TFNeu::SB5Click);
  connect(ui_->SB6, &QToolButton::clicked, this, &TFNeu::SB6Click);
  connect(ui_->SB7, &QToolButton::clicked, this, &TFNeu::SB7Click);
  connect(ui_->Button4, &QPushButton::clicked, this, &TFNeu::Button4Click);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &TFNeu::BitBtn1Click);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TFNeu::BitBtn2Click);
  connect(ui_->BitBtn3, &QPushButton::clicked, this, &TFNeu::BitBtn3Click);
  connect(ui_->LiBo1, &QListWidget::itemDoubleClicked, this, &TFNeu::LiBo1DblClick);
  connect(ui_->LiBo2, &QListWidget::itemDoubleClicked, this, &TFNeu::LiBo2DblClick);
  connect(ui_->LiBo3, &QListWidget::itemDoubleClicked, this, &TFNeu::LiBo3DblClick);
  connect(ui_->OKBtn, &QPushButton::clicked, this, &TFNeu::OKBtnClick);
  connect(ui_->CancelBtn, &QPushButton::clicked, this, &TFNeu::CancelBtnClick);
  connect(ui_->DelBtn, &QPushButton::clicked, this, &TFNeu::DelBtnClick);
  // Sends the list's key releases through eventFilter, which turns them into a search by first
  // letter.
  ui_->LiBo2->installEventFilter(this);
}

// Defined here because the unique_ptr needs the complete Ui::TFNeu to delete it, and the header
// only declares that class.
TFNeu::~TFNeu() = default;

// The model is a child of the dialog and is deleted with it; folders_ does not own it.
void TFNeu::buildFolderTree() {
  folders_ = new QFileSystemModel(this);
  // Directories and drives only, without "." and ".."; files never appear in the tree.
  folders_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  folders_->setOption(QFileSystemModel::DontWatchForChanges);
  folders_->setRootPath(QDir::rootPath());
  ui_->DT1->setModel(folders_);
  ui_->DT1->setSortingEnabled(true);
  ui_->DT1->sortByColumn(0, Qt::AscendingOrder);
  // Column 0 holds the name; the further columns, such as size and date, are hidden.
  for (int column = 1; column < folders_->columnCount(); ++column) ui_->DT1->hideColumn(column);
  QModelIndex top = folders_->index(QDir::rootPath());
  ui_->DT1->expand(top);
  selectTreeIndex(top);
}

// Moves the current index, which is also what TreeFolderPath reads, so a jump in the tree changes
// the folder that IncludeBtnClick would add.
void TFNeu::selectTreeIndex(const QModelIndex& index) {
  ui_->DT1->setCurrentIndex(index);
  ui_->DT1->scrollTo(index);
}

// Filled by the main window.

void TFNeu::SetDeleteButtonVisible(bool visible) { ui_->DelBtn->setVisible(visible); }
// Both pickers must be set before EditDefinition, which takes their values on entry as the preset
// to compare with.
void TFNeu::SetDatePick(double dateValue) { ui_->DatePick->setDateTime(DateTimeOf(dateValue)); }
void TFNeu::SetTimePick(double dateValue) { ui_->TimePick->setDateTime(DateTimeOf(dateValue)); }
void TFNeu::SetDirectoryList(const std::vector<std::string>& lines) { ui_->VList->setLines(lines); }
void TFNeu::SetExtensionList(const std::vector<std::string>& lines) { ui_->LiBo1->setLines(lines); }
void TFNeu::SetExclusionList(const std::vector<std::string>& lines) { ui_->LiBo3->setLines(lines); }
void TFNeu::SetName(const std::string& name) { ui_->EName->setText(ToQString(name)); }
void TFNeu::SetTarget(const std::string& target) { ui_->EVerz->setText(ToQString(target)); }

// Operations of the main window.

bool TFNeu::NewDefinition() {
  // Only name, target and directory list are emptied; LiBo1, LiBo3 and the pickers keep what the
  // setters gave them.
  ui_->EName->clear();
  ui_->EVerz->clear();
  ui_->VList->clear();
  if (exec() != QDialog::Accepted) return false;
  int32_t error = 0;
  const int32_t added = Backups->AddBackup(ToStdString(ui_->EName->text()),
                                           ToStdString(ui_->EVerz->text()), 0.0, 0.0, &error);
  // A negative index means that nothing was added; error then selects the message, and no list
  // files are written.
  if (added < 0) {
    ShowInfo(NoFreeListNameText(error), true);
    return false;
  }
  // Must come before SaveLists, which writes the lists for the definition that CurrentBackup
  // names.
  CurrentBackup = added;
  SaveLists();
  return true;
}

int32_t TFNeu::EditDefinition() {
  // Taken before exec so that the user's changes can be told from the preset afterwards.
  const QDateTime presetDate = ui_->DatePick->dateTime();
  const QDateTime presetTime = ui_->TimePick->dateTime();
  int result = exec();
  if (result == QDialog::Accepted) {
    // Compares values, not actions: a time moved from 14:30 to 14:45 counts as picked, but one
    // moved back to 14:30 does not.
    const bool picked =
        ui_->DatePick->dateTime() != presetDate || ui_->TimePick->dateTime() != presetTime;
    ChangeDefinition(CurrentBackup, ToStdString(ui_->EName->text()),
                     ToStdString(ui_->EVerz->text()), DateValueOf(ui_->DatePick->dateTime()),
                     DateValueOf(ui_->TimePick->dateTime()), picked);
    SaveLists();
    return kEditChanged;
  }
  // The modal result doubles as the return value: kEditDeleted is 2 because Qt already uses 0 for
  // Rejected and 1 for Accepted.
  return result == kEditDeleted ? kEditDeleted : kEditCancelled;
}

// Showing, closing, resizing.

void TFNeu::setVisible(bool visible) {
  // Like the toolkit's show event, FormShow runs before the window appears.
  if (visible && !isVisible()) FormShow();
  // A call for a dialog that is already visible comes straight here, so its position and its pool
  // are not loaded again.
  QDialog::setVisible(visible);
}

// Restores the place and width that FormCloseQuery and FormResize stored, then loads the pattern
// pool.
void TFNeu::FormShow() {
  int32_t left, top, width;
  Optionen->Getneuformpos(left, top, width);
  move(left, top);
  // A stored width below the current minimum is raised: 462 becomes 496 if the hint needs that
  // much.
  resize(std::max<int>(width, minimumWidth()), kClientHeight);
  if (const std::optional<std::vector<std::string>> pool = ReadPatternPool())
    ui_->LiBo2->setLines(*pool);
}

// During a scan BitBtn1Click is still on the call stack, so the request only stops the scan and is
// remembered. BitBtn1Click calls done again with the result; if several requests come in, the last
// one counts.
void TFNeu::done(int result) {
  if (runningScan_) {
    runningScan_->Running = false;
    closeAfterScan_ = result;
    return;
  }
  if (!FormCloseQuery(result)) return;
  QDialog::done(result);
}

// The position is stored on every attempt to close, even one that is then refused.
bool TFNeu::FormCloseQuery(int result) {
  Optionen->Setneuformpos(x(), y(), width());
  // Only OK needs complete entries; cancelling and deleting pass without a check.
  if (result != QDialog::Accepted) return true;

  const std::optional<std::string> refusal =
      DefinitionRefusal(ToStdString(ui_->EName->text()), ToStdString(ui_->EVerz->text()),
                        static_cast<size_t>(ui_->VList->count()));
  if (!refusal) return true;
  ShowInfo(*refusal, true);
  return false;
}

void TFNeu::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ui_->Panel1->setGeometry(0, height() - kButtonBarHeight, width(), kButtonBarHeight);
  // Has to run before the lines below, which place children by the widths that it gives the
  // panels.
  FormResize();
  // The parts that hang on the right edge of their panels.
  AnchorRight(ui_->SB5, 0);
  // The three buttons line up from right to left as SB5, SB7, SB6. At 20 pixels each, their
  // distances from the edge are 0, 20 and 40.
  AnchorRight(ui_->SB7, ui_->SB5->width());
  AnchorRight(ui_->SB6, ui_->SB5->width() + ui_->SB7->width());
  AnchorRight(ui_->BitBtn1, 0);
  ui_->LiBo1->resize(ui_->Panel2->width(), ui_->LiBo1->height());
  ui_->LiBo2->resize(ui_->Panel3->width(), ui_->LiBo2->height());
}

// Lays out two columns with the arrow buttons between them. At a width of 500 the arrows stand at
// x = 240, the right column starts at 280 and is 500 - 280 - 6 = 214 wide, and the tree gets 220.
void TFNeu::FormResize() {
  const int cw = width();
  const int include = cw / 2 - 10;
  for (QWidget* arrow : {ui_->IncludeBtn, ui_->ExcludeBtn, ui_->ExAllBtn})
    arrow->move(include, arrow->y());

  const int listLeft = include + 40;
  const int listWidth = cw - listLeft - 6;
  ui_->VList->setGeometry(listLeft, ui_->VList->y(), listWidth, ui_->VList->height());
  for (QWidget* follower :
       std::initializer_list<QWidget*>{ui_->DstLabel, ui_->Label11, ui_->Label12, ui_->Panel2})
    follower->move(listLeft, follower->y());
  ui_->Label12->resize(listWidth, ui_->Label12->height());

  const int treeWidth = include - 20;
  ui_->DT1->resize(treeWidth, ui_->DT1->height());
  ui_->Panel4->resize(treeWidth, ui_->Panel4->height());
  ui_->LiBo3->resize(treeWidth + 34, ui_->LiBo3->height());

  ui_->BitBtn2->move(treeWidth + 16, ui_->BitBtn2->y());
  ui_->BitBtn3->move(ui_->BitBtn2->x() - 21, ui_->BitBtn3->y());

  // Two panels share the right column. With listWidth 214 each gets 105: Panel2 starts at 280 and
  // Panel3 at 280 + 105 + 1 = 386. Panel2 was moved by the loop above, so its x is already the new
  // one.
  const int half = listWidth / 2 - 2;
  ui_->Panel2->resize(half, ui_->Panel2->height());
  ui_->Panel3->setGeometry(ui_->Panel2->x() + half + 1, ui_->Panel3->y(), half,
                           ui_->Panel3->height());

  ui_->DelBtn->move(cw - 80, ui_->DelBtn->y());
  // Stored on every resize as well, not just on closing.
  Optionen->Setneuformpos(x(), y(), width());
}

// Source directories.

std::string TFNeu::TreeFolderPath() const {
  QModelIndex selected = ui_->DT1->currentIndex();
  return selected.isValid() ? ToStdString(folders_->filePath(selected)) : std::string();
}

void TFNeu::IncludeBtnClick() {
  std::string folder = TreeFolderPath();
  // The folder goes through the same check as the excluded files, here as a list of one. After a
  // refusal VList is unchanged, so the buttons need no update.
  if (const std::optional<std::string> refusal = AcceptListLines({folder}).refusal) {
    ShowInfo(*refusal, true);
    return;
  }
  // Paths compare exactly: /data/foto and /data/Foto are two directories.
  const std::vector<std::string> listed = ui_->VList->lines();
  if (std::find(listed.begin(), listed.end(), folder) == listed.end())
    ui_->VList->addLine(folder);
  else
    CurrentBoxPresenter().beep();
  UpdateListButtons();
}

void TFNeu::ExcludeBtnClick() {
  // May empty the list, so the buttons are set anew afterwards.
  ui_->VList->DeleteSelectedEntries();
  UpdateListButtons();
}

void TFNeu::ExcAllBtnClick() {
  if (!AskYesNo(" Sollen wirklich alle Verzeichnisse aus der Verzeichnisliste entfernt werden? "))
    return;
  ui_->VList->clear();
  UpdateListButtons();
}

void TFNeu::VListClick() { UpdateListButtons(); }

// The removing buttons depend on whether the list has entries, not on whether one is selected.
// Handlers that change VList call this afterwards.
void TFNeu::UpdateListButtons() {
  bool filled = ui_->VList->count() > 0;
  ui_->IncludeBtn->setEnabled(true);
  ui_->ExcludeBtn->setEnabled(filled);
  ui_->ExAllBtn->setEnabled(filled);
}

void TFNeu::SB6Click() { ui_->DT1->collapseAll(); }

// Climbs from the current folder to its topmost ancestor: from /data/foto over /data to /.
void TFNeu::SB7Click() {
  QModelIndex top = ui_->DT1->currentIndex();
  if (!top.isValid()) return;
  while (top.parent().isValid()) top = top.parent();
  selectTreeIndex(top);
}

void TFNeu::SB5Click() {
  // The parent is invalid both at the top and when nothing is current, so one check covers both
  // cases.
  QModelIndex parent = ui_->DT1->currentIndex().parent();
  if (parent.isValid()) selectTreeIndex(parent);
}

// Target.

void TFNeu::Button4Click() {
  std::string folder;
  if (!CurrentFileDialogs().PickFolder(
          this, "Bitte das gewünschte Laufwerk für die Räume auswählen", folder))
    return;
  // The root stays "/": without its slash it would be no target at all.
  ui_->EVerz->setText(ToQString(folder == "/" ? folder : RemoveBackslash(folder)));
}

// Excluded single files.

void TFNeu::BitBtn2Click() {
  // The file dialog starts in the source directory that is current in VList, or gets an empty
  // start when there is none.
  int current = ui_->VList->currentIndex();
  std::string start = current >= 0 ? ui_->VList->lineAt(current) : std::string();
  std::vector<std::string> files = CurrentFileDialogs().PickFiles(this, start);
  if (files.empty() || ui_->LiBo3->holds(files.front())) return;
  // A refusal does not end the action: it is reported once, and the accepted files are still
  // added.
  const ListEntries entries = AcceptListLines(files);
  if (entries.refusal) ShowInfo(*entries.refusal, true);
  for (const std::string& file : entries.accepted) ui_->LiBo3->addLine(file);
}

void TFNeu::LiBo3DblClick() {
  int current = ui_->LiBo3->currentIndex();
  if (current >= 0) ui_->LiBo3->removeLine(current);
}

void TFNeu::BitBtn3Click() {
  if (!AskYesNo("Dateiliste überprüfen?\rNicht mehr vorhandene Dateien werden aus der Liste "
                "gelöscht."))
    return;
  const std::vector<size_t> missing = MissingListedFiles(ui_->LiBo3->lines());
  if (missing.empty()) ShowInfo("Alle Dateien sind vorhanden.", false);
  // From the end, so the positions of those still to ask about stay valid.
  for (auto position = missing.rbegin(); position != missing.rend(); ++position) {
    // With positions 1 and 4 missing, row 4 is asked about first; removing it leaves row 1 in
    // place. This relies on missing being in ascending order.
    const int row = static_cast<int>(*position);
    if (AskYesNo(ui_->LiBo3->lineAt(row) + " löschen?")) ui_->LiBo3->removeLine(row);
  }
}

// File groups: the chosen patterns and the pool.

namespace {

// Moves the current entry of one list to the other (unless that holds it already).
void MoveCurrentEntry(TextListBox& from, TextListBox& to) {
  int current = from.currentIndex();
  if (current < 0) return;
  std::string pattern = from.lineAt(current);
  // When the target holds the pattern already, the entry is just removed from its source, so no
  // duplicate arises.
  if (!to.holds(pattern)) to.addLine(pattern);
  from.removeLine(current);
}

}  // namespace

void TFNeu::LiBo2DblClick() { MoveCurrentEntry(*ui_->LiBo2, *ui_->LiBo1); }
void TFNeu::LiBo1DblClick() { MoveCurrentEntry(*ui_->LiBo1, *ui_->LiBo2); }

// Scrolls to the first pattern that starts with a dot and the typed character: key 66 gives the
// prefix ".B", which finds ".bak" because both sides are compared in upper case. Without a match
// the list stays as it is.
void TFNeu::LiBo2KeyUp(int key) {
  // Qt numbers keys such as Shift and the arrows far above 0xFF, so they start no search.
  if (key <= 0 || key > 0xFF) return;
  std::string prefix = "." + AnsiUpperCase(ToStdString(QString(QChar(key))));
  for (int i = 0; i < ui_->LiBo2->count(); ++i) {
    if (AnsiUpperCase(ui_->LiBo2->lineAt(i)).starts_with(prefix)) {
      ui_->LiBo2->scrollToTop(i);
      return;
    }
  }
}

bool TFNeu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->LiBo2 && event->type() == QEvent::KeyRelease)
    LiBo2KeyUp(static_cast<QKeyEvent*>(event)->key());
  // The key release is only observed: the base class decides on it, and the list still gets its
  // normal handling.
  return QDialog::eventFilter(watched, event);
}

void TFNeu::BitBtn1Click() {
  std::string folder;
  if (!CurrentFileDialogs().PickFolder(
          this, "Wählen Sie ein Verzeichnis, das nach Dateierweiterungen durchsucht werden soll.",
          folder))
    return;
  Tfscan progress(this);
  tScanDir scanner(progress);
  std::string extensions;
  // The dialog stays usable during the scan; only a second scan is kept out.
  ui_->BitBtn1->setEnabled(false);
  // Points to a local object, so it must be cleared before this method returns. While it is set,
  // done postpones closing.
  runningScan_ = &progress;
  int32_t result = scanner.Scan(folder, "*.*", extensions, true);
  runningScan_ = nullptr;
  ui_->BitBtn1->setEnabled(true);
  // A scan that was stopped or failed leaves the pool as it was.
  if (result == tScanDir::kComplete) ui_->LiBo2->setLines(SplitAtCR(extensions));
  // Runs after runningScan_ is cleared, or done would postpone the close again. The exchange
  // empties closeAfterScan_ first, so a close that FormCloseQuery refuses does not come back after
  // the next scan.
  if (closeAfterScan_) done(*std::exchange(closeAfterScan_, std::nullopt));
}

// Buttons of the bar.

void TFNeu::OKBtnClick() { done(QDialog::Accepted); }
void TFNeu::CancelBtnClick() { done(QDialog::Rejected); }

void TFNeu::DelBtnClick() {
  if (!AskYesNo(" Diesen Sicherungslauf löschen? ")) return;
  // The definition is deleted at once, before the dialog closes; if a scan is running, only the
  // closing waits.
  Backups->DeleteBackup(CurrentBackup);
  done(kEditDeleted);
}

// The lists go by position: directories, chosen patterns, excluded files, pool. A failure is only
// reported; the definition already stored stays, and the callers still return success.
void TFNeu::SaveLists() {
  const std::optional<std::string> failure = SaveDefinitionLists(
      CurrentBackup,
      {ui_->VList->lines(), ui_->LiBo1->lines(), ui_->LiBo3->lines(), ui_->LiBo2->lines()});
  if (failure) ShowInfo(*failure, true);
}
