/*
 * Searches a synchronisation's backup for files to restore and copies them back to their places or
 * into a chosen folder. Prepare must come before the dialog is shown, as it supplies the directory
 * pairs; showing it queues FormActivate, which searches and then fills the tree. One page lists
 * the found rows with their files, the other shows the backup as a tree read folder by folder.
 * Searches and copies go through Run, while restoration_ calls back into the dialog for
 * directories, progress and selection. The filling flags keep the dialog's own changes to the
 * trees from being taken for the user's clicks.
 */
#include "arkivo/windows/restoredialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QMetaObject>
#include <QPainter>
#include <QShowEvent>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "arkivo/windows/windowstyle.h"
#include "shared/widgets/filedialogs.h"
#include "shared/widgets/qtext.h"
#include "ui_restoredialog.h"

using namespace engine;
using namespace widgets;

namespace windows {

namespace {

constexpr int kFileListWidth = 320;
const int kFileColumnWidths[] = {150, 74, 90};
const int kTreeColumnWidths[] = {300, 80, 120, 300};

// What an item of the tree stands for.
constexpr int kRowRole = Qt::UserRole;
// The path inside the backup, kept as a QByteArray so that the bytes of a file name survive
// unchanged.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFolderRole = Qt::UserRole + 2;
constexpr int kReadRole = Qt::UserRole + 3;  // a folder whose entries have been read

// The glyph of "An den ursprünglichen Ort": a sheet with a green arrow back.
QIcon RestoreGlyph() {
  return SheetGlyph(5.5, [](QPainter& painter) {
    painter.drawRect(QRectF(5, 9, 10, 3));
    painter.drawPolygon(QPolygonF({QPointF(0, 10.5), QPointF(6, 5), QPointF(6, 16)}));
  });
}

QString SizeText(uint64_t size) { return QLocale().formattedDataSize(static_cast<qint64>(size)); }

// Whole milliseconds are enough for the short format: 1'500'000'000 ns become 1500 ms after the
// epoch, shown in local time.
QString TimeText(int64_t nanoseconds) {
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(nanoseconds / 1'000'000),
                            QLocale::ShortFormat);
}

// An entry of the backup with its size and time (none for a folder).
QTreeWidgetItem* EntryItem(const BackupEntry& entry) {
  auto* item =
      new QTreeWidgetItem({PathText(entry.name), entry.folder ? QString() : SizeText(entry.size),
                           entry.folder ? QString() : TimeText(entry.writeTimeNs)});
  item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// A folder shows that it can be opened before its entries are read.
void AddPlaceholder(QTreeWidgetItem* folder) { folder->addChild(new QTreeWidgetItem()); }

// What the last column says of a row's place.
QString PlaceText(const RowPlace& place) {
  const QString source = PathText(place.source);
  switch (place.state) {
    case RowPlace::State::kOwn:
      return source;
    case RowPlace::State::kShared:
      return QStringLiteral("mehrdeutig – ") + source;
    case RowPlace::State::kPlaceMissing:
      return QStringLiteral("fehlt – ") + source;
    case RowPlace::State::kBackupMissing:
      return QStringLiteral("nicht gesichert – ") + source;
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return source;
}

}  // namespace

RestoreDialog::RestoreDialog(QWidget* parent)
    : CompletionListDialog(parent),
      ui_(std::make_unique<Ui::RestoreDialog>()),
      restoration_(*this, *this) {
  ui_->setupUi(this);
  setMinimumSize(640, 320);
  SetUpLook({ui_->Panel1, ui_->Panel2, ui_->Panel3}, ui_->Memo1, ui_->Label2);
  SetFontSize(ui_->Label3, 11, true);
  ui_->Animate1->setKind(FileAnimation::Kind::Search);
  ui_->BitBtn2->setIcon(RestoreGlyph());
  SetUpList(restoration_, ui_->LV1,
            {{{QStringLiteral("Sicherung"), 170},
              {QStringLiteral("Unterverzeichnis"), 110},
              {QStringLiteral("Ziel"), 200}}},
            ui_->StatusBar1, ui_->BitBtn1, ui_->Panel2);

  QTreeWidget* files = ui_->FLB1;
  files->setHeaderLabels(
      {QStringLiteral("Datei"), QStringLiteral("Größe"), QStringLiteral("Geändert")});
  for (int column = 0; column < 3; ++column)
    files->header()->resizeSection(column, kFileColumnWidths[column]);
  files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QTreeWidget* tree = ui_->TV1;
  tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Größe"),
                         QStringLiteral("Geändert"), QStringLiteral("Ursprünglicher Ort")});
  for (int column = 0; column < 4; ++column)
    tree->header()->resizeSection(column, kTreeColumnWidths[column]);
  ui_->Splitter1->setStretchFactor(0, 1);
  ui_->Splitter1->setStretchFactor(1, 0);
  ui_->Splitter1->setSizes(
      {width() - kFileListWidth - ui_->Splitter1->handleWidth(), kFileListWidth});
  ShowStatusPath(std::string());

  connect(ui_->LV1, &QTableWidget::itemSelectionChanged, this, &RestoreDialog::LV1SelectItem);
  // itemChanged also fires for changes made by the code and for any column. The check boxes are in
  // column 0, and FLB1Change and TV1Change drop what arrives during filling.
  connect(files, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 0) FLB1Change(item);
  });
  connect(tree, &QTreeWidget::itemExpanded, this, &RestoreDialog::TV1Expand);
  connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 0) TV1Change(item);
  });
  connect(ui_->Tabs, &QTabWidget::currentChanged, this, &RestoreDialog::TabsChange);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &RestoreDialog::BitBtn2Click);
  connect(ui_->BitBtn3, &QPushButton::clicked, this, &RestoreDialog::BitBtn3Click);
  connect(ui_->Button1, &QPushButton::clicked, this, &RestoreDialog::Button1Click);
}

RestoreDialog::~RestoreDialog() = default;

// running_ spans the whole work, so a showSelection in the middle cannot enable the start buttons,
// even between a search and the copying that follows it. It must be false again before
// UpdateButtons, which would otherwise leave them disabled.
template <typename Work>
void RestoreDialog::Run(Work work) {
  RunThenHonourClose([&] {
    running_ = true;
    work();
    running_ = false;
    ShowSummary();
    UpdateButtons();
  });
}

void RestoreDialog::Prepare(const std::string& name, const std::string& target,
                            const CheckStart& start) {
  name_ = name;
  setWindowTitle(QStringLiteral("Wiederherstellung aus \"") + ToQString(name) +
                 QStringLiteral("\""));
  restoration_.Target = target;
  restoration_.ExcludedExtensions = start.ExcludedExtensions;
  restoration_.ExcludedFiles = start.ExcludedFiles;
  rows_.clear();
  for (const std::string& row : start.Rows) {
    // A row is split at carriage returns, and what follows a second one is ignored. For "a", "b",
    // "c" so joined, first is 1 and second 3, which gives "a" and substr(2, 1) = "b". Without a
    // second separator the count becomes huge and substr takes the rest; without any, the whole
    // row is the first directory and the second stays empty.
    const size_t first = row.find('\r');
    const size_t second = row.find('\r', first == std::string::npos ? first : first + 1);
    rows_.emplace_back(row.substr(0, first), first == std::string::npos
                                                 ? std::string()
                                                 : row.substr(first + 1, second - first - 1));
  }
}

// The dialog object may be shown again, so what the last showing left is emptied here: text, page,
// tree and, through an empty report, the rows. Spontaneous events, such as restoring a minimised
// window, leave everything as it is.
void RestoreDialog::showEvent(QShowEvent* event) {
  CompletionListDialog::showEvent(event);
  if (event->spontaneous()) return;
  closeRequested_ = false;
  ui_->Memo1->clear();
  ui_->Tabs->setCurrentIndex(0);
  ui_->TV1->clear();
  restoration_.FillRows(CheckReport());
  // The search starts once the window is up.
  searchPending_ = true;
  QMetaObject::invokeMethod(this, &RestoreDialog::FormActivate, Qt::QueuedConnection);
}

// The flag lets one showing start one search. repaint() draws the empty window before the search
// takes over, and the tree is filled afterwards, from the places restoration_ then reports.
void RestoreDialog::FormActivate() {
  if (!searchPending_) return;
  searchPending_ = false;
  repaint();
  Run([this] { restoration_.Search(); });
  FillTree();
  // Arrows and the space bar work on the list at once.
  ui_->LV1->setFocus();
}

bool RestoreDialog::Running() const { return running_ || restoration_.Busy; }

void RestoreDialog::ShowSummary() {
  QStringList lines;
  for (const std::string& line : restoration_.Summary()) lines << ToQString(line);
  ui_->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

// Builds one branch per directory pair, its folders still unread. A pair without a backup gets
// neither check box nor placeholder, so it can be neither ticked nor opened.
void RestoreDialog::FillTree() {
  fillingTree_ = true;
  ui_->TV1->clear();
  const std::vector<RowPlace> places = restoration_.Places();
  for (size_t i = 0; i < places.size(); ++i) {
    const RowPlace& place = places[i];
    auto* branch =
        new QTreeWidgetItem(ui_->TV1, {PathText(place.name.empty() ? place.backup : place.name),
                                       QString(), QString(), PlaceText(place)});
    // Rows count from 1 here, as in sourceDirectory and targetDirectory: places[0] becomes row 1.
    // The empty path stands for the top of that row's backup.
    branch->setData(0, kRowRole, static_cast<int>(i) + 1);
    branch->setData(0, kPathRole, QByteArray());
    branch->setData(0, kFolderRole, true);
    branch->setToolTip(3, ToQString(place.note));
    if (place.state == RowPlace::State::kBackupMissing) {
      branch->setFlags(Qt::ItemIsEnabled);
      continue;
    }
    branch->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    branch->setCheckState(0, Qt::Unchecked);
    AddPlaceholder(branch);
  }
  fillingTree_ = false;
}

// Reads a folder when it is first opened; kReadRole makes later openings return at once, also
// after a failed reading.
void RestoreDialog::TV1Expand(QTreeWidgetItem* item) {
  if (item->data(0, kReadRole).toBool()) return;
  item->setData(0, kReadRole, true);
  const BackupPick folder{item->data(0, kRowRole).toInt(),
                          item->data(0, kPathRole).toByteArray().toStdString(), true};
  const BackupListing listing = restoration_.ListFolder(folder);
  fillingTree_ = true;
  // takeChild hands the placeholder over to the caller, hence the delete. An empty folder is left
  // without children.
  delete item->takeChild(0);
  for (const BackupEntry& entry : listing.entries) {
    QTreeWidgetItem* child = EntryItem(entry);
    // Paths are relative to the row's backup and joined with a slash: "b" in folder "a" becomes
    // "a/b", while at the top, where the folder's path is empty, it stays "b".
    const std::string path = folder.path.empty() ? entry.name : folder.path + "/" + entry.name;
    child->setData(0, kRowRole, folder.row);
    child->setData(0, kPathRole, QByteArray::fromStdString(path));
    child->setData(0, kFolderRole, entry.folder);
    child->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    child->setCheckState(0, Qt::Unchecked);
    if (entry.folder) AddPlaceholder(child);
    item->addChild(child);
  }
  if (!listing.failure.empty()) {
    // The failure is shown as a row without a check box, below whatever entries were read, so
    // Picks never returns it.
    auto* failure = new QTreeWidgetItem({ToQString(listing.failure)});
    failure->setFlags(Qt::ItemIsEnabled);
    item->addChild(failure);
  }
  fillingTree_ = false;
}

void RestoreDialog::TV1Change(QTreeWidgetItem*) {
  if (!fillingTree_) UpdateButtons();
}

// Walks the whole tree, collapsed folders included. Ticking a folder does not tick its children
// here, so it yields a single pick with the folder flag set; a ticked child of a ticked folder is
// returned as well.
std::vector<BackupPick> RestoreDialog::Picks() const {
  std::vector<BackupPick> picks;
  for (QTreeWidgetItemIterator it(ui_->TV1, QTreeWidgetItemIterator::Checked); *it; ++it)
    picks.push_back({(*it)->data(0, kRowRole).toInt(),
                     (*it)->data(0, kPathRole).toByteArray().toStdString(),
                     (*it)->data(0, kFolderRole).toBool()});
  return picks;
}

void RestoreDialog::LV1SelectItem() {
  const int row = ui_->LV1->currentRow();
  if (row < 0 || !ui_->LV1->selectionModel()->isRowSelected(row, QModelIndex())) return;
  ShowFiles(row);
}

// Any row outside restoration_.Rows, such as -1, empties the list and the status path.
// fillingFiles_ must be reset on both ways out, or later clicks on the check boxes would be
// ignored.
void RestoreDialog::ShowFiles(int row) {
  fillingFiles_ = true;
  ui_->FLB1->clear();
  shownRow_ = row >= 0 && static_cast<size_t>(row) < restoration_.Rows.size() ? row : -1;
  if (shownRow_ < 0) {
    ShowStatusPath(std::string());
    fillingFiles_ = false;
    return;
  }
  const BackupListing files = restoration_.FilesOf(static_cast<size_t>(row));
  for (size_t i = 0; i < files.entries.size(); ++i) {
    QTreeWidgetItem* item = EntryItem(files.entries[i]);
    // In this list kRowRole holds the file's index among the row's entries, counted from 0, unlike
    // in the tree. FLB1Change hands it back to SetFileTicked.
    item->setData(0, kRowRole, static_cast<int>(i));
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, files.entries[i].ticked ? Qt::Checked : Qt::Unchecked);
    ui_->FLB1->addTopLevelItem(item);
  }
  if (!files.failure.empty()) {
    auto* failure = new QTreeWidgetItem({ToQString(files.failure)});
    failure->setFlags(Qt::ItemIsEnabled);
    ui_->FLB1->addTopLevelItem(failure);
  }
  const CompletionRow& shown = restoration_.Rows[static_cast<size_t>(row)];
  // Where the files go.
  ShowStatusPath(shown.target + shown.relative);
  fillingFiles_ = false;
}

// Passes the tick on to restoration_, which keeps it: ShowFiles sets the check boxes from there
// when the row is selected again.
void RestoreDialog::FLB1Change(QTreeWidgetItem* item) {
  if (fillingFiles_ || shownRow_ < 0) return;
  restoration_.SetFileTicked(static_cast<size_t>(shownRow_),
                             static_cast<size_t>(item->data(0, kRowRole).toInt()),
                             item->checkState(0) == Qt::Checked);
  // The row's count follows the click at once.
  paintProgress();
}

// The file list belongs to a row that is now gone. Emptying it also sets shownRow_ to -1, so that
// no click can tick a file by an outdated index.
void RestoreDialog::clearRows() {
  CompletionListDialog::clearRows();
  ShowFiles(-1);
}

bool RestoreDialog::OnTreePage() const { return ui_->Tabs->currentWidget() == ui_->BackupPage; }

void RestoreDialog::TabsChange() { UpdateButtons(); }

// The tree page counts ticked entries, a folder as one however many files it holds; the list page
// uses the figure last given to showSelection. During a run the buttons stay disabled whatever is
// ticked.
void RestoreDialog::UpdateButtons() {
  const bool tree = OnTreePage();
  const int32_t chosen = tree ? static_cast<int32_t>(Picks().size()) : figure_;
  ui_->Label1->setText(tree ? QStringLiteral("Ausgewählte Einträge:")
                            : QStringLiteral("Ausgewählte Dateien:"));
  ui_->Label2->setText(QString::number(chosen));
  const bool enabled = !Running() && chosen > 0 && (tree || anyTicked_);
  ui_->BitBtn2->setEnabled(enabled);
  ui_->BitBtn3->setEnabled(enabled);
}

// The list page copies what is ticked there. The tree page has no found files yet, so it first
// searches the picked entries, then turns to the list page, where the rows show the progress, and
// restores all that the search found.
void RestoreDialog::BitBtn2Click() {
  if (!OnTreePage()) {
    Run([this] { restoration_.RestoreTicked(true); });
    return;
  }
  const std::vector<BackupPick> picks = Picks();
  // A search stopped halfway restores nothing.
  Run([&] {
    if (!restoration_.Search(picks) || restoration_.Cancelled()) return;
    ui_->Tabs->setCurrentIndex(0);
    restoration_.RestoreAll(true);
  });
}

void RestoreDialog::BitBtn3Click() {
  std::string folder;
  if (!CurrentFileDialogs().PickFolder(this, "Ordner, in den die Dateien kopiert werden", folder))
    return;
  // Both pages end up as picks, taken before the search starts, so the rest is the same for
  // either. Leaving the folder choice without a folder has already returned by now.
  const std::vector<BackupPick> picks = OnTreePage() ? Picks() : restoration_.TickedPicks();
  Run([&] {
    if (!restoration_.SearchInto(picks, folder) || restoration_.Cancelled()) return;
    ui_->Tabs->setCurrentIndex(0);
    restoration_.RestoreTicked(true);
  });
}

void RestoreDialog::Button1Click() { restoration_.Cancel(); }

int RestoreDialog::rowCount() const { return static_cast<int>(rows_.size()); }

// Rows count from 1. For row 0 the subtraction wraps round to the largest size_t, and at() throws
// instead of reading outside the vector.
std::string RestoreDialog::sourceDirectory(int row) const {
  return rows_.at(static_cast<size_t>(row) - 1).first;
}

std::string RestoreDialog::targetDirectory(int row) const {
  return rows_.at(static_cast<size_t>(row) - 1).second;
}

// A search can report directories faster than they can be painted. Each text replaces the one
// before, and when the pacer says painting is not due yet, the text waits for a later call or for
// switchToFinished.
void RestoreDialog::setDirectoryText(const std::string& text) {
  searchText_ = ToQString(text);
  if (pacer_.paintDue()) paintSearch();
}

// Clearing the text marks it as painted, so a call without news leaves the memo alone. The pacer
// is told in either case.
void RestoreDialog::paintSearch() {
  if (!searchText_.isEmpty()) {
    ui_->Memo1->setPlainText(QStringLiteral("Suche in ") + searchText_);
    ui_->Memo1->repaint();
    searchText_.clear();
  }
  pacer_.painted();
}

// Busy decides between the copying and the searching animation, so it has to be set before this
// call.
void RestoreDialog::switchToRunning() {
  ui_->BitBtn2->setEnabled(false);
  ui_->BitBtn3->setEnabled(false);
  ui_->Button1->show();
  ui_->Animate1->setKind(restoration_.Busy ? FileAnimation::Kind::Copy
                                           : FileAnimation::Kind::Search);
  ui_->Animate1->show();
  ui_->Animate1->play();
  repaint();
}

// Paints the directory text and progress still held back. Run replaces the text with the summary
// once its work is done.
void RestoreDialog::switchToFinished() {
  paintSearch();
  paintProgress();
  ui_->Button1->hide();
  ui_->Animate1->stop();
  ui_->Animate1->hide();
}

void RestoreDialog::pump() { CompletionListDialog::pump(); }

// Both values are kept because UpdateButtons needs them again when the user comes back from the
// tree page, without a new call from restoration_.
void RestoreDialog::showSelection(int32_t figure, bool anyTicked) {
  TakeRemovedRows();
  figure_ = figure;
  anyTicked_ = anyTicked;
  UpdateButtons();
}

}  // namespace windows
