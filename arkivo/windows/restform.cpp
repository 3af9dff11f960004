/*
 * Lists the directories whose backup lacks files, shows the selected one's files beside them and
 * copies what is missing through completion_. ShowReport fills the list and blocks in exec(); the
 * show event meanwhile queues FormActivate, which starts the automatic run in completion mode.
 * That run and the one started by button both go through RunShowingResult, and completion_ reports
 * back through showSelection, switchToRunning and switchToFinished. shownRow_ decides which
 * directory the file list shows: files_ reads it from the disk, filesOnly_ filters, sorts and
 * marks it.
 */
#include "arkivo/windows/restform.h"

#include <QBrush>
#include <QFile>
#include <QFileSystemModel>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <algorithm>
#include <set>

#include "arkivo/engine/backuprun.h"
#include "arkivo/windows/placement.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/grundprc.h"
#include "shared/widgets/filedetails.h"
#include "shared/widgets/qtext.h"
#include "ui_restform.h"

using namespace engine;
using namespace widgets;
using namespace windows;

namespace {

constexpr int kFileListWidth = 300;
// The run's result keeps its distance to "S&chließen", and the failure text fills the
// room left of the result.
constexpr int kResultGap = 645 - 516 - 117;
// Comes to 8 pixels, the gap above to 12; PlaceAnchoredControls uses both.
constexpr int kFailureGap = 516 - 300 - 208;

// The glyph of "Ergänzen": a sheet with a green plus.
QIcon CompletionGlyph() {
  return SheetGlyph(1.5, [](QPainter& painter) {
    painter.drawRect(QRectF(11, 6, 3, 11));
    painter.drawRect(QRectF(7, 10, 11, 3));
  });
}

// A file the backup lacks is shown in bold red, its tip saying so.
bool IsMarkRole(int role) {
  return role == Qt::FontRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole;
}

// data() asks for the three roles of IsMarkRole alone, so the default case is the tip.
QVariant LackingMark(int role) {
  switch (role) {
    case Qt::FontRole: {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case Qt::ForegroundRole:
      return QBrush(kRed);
    default:
      return QStringLiteral("Fehlt in der Sicherung");
  }
}

}  // namespace

// The files of the shown directory without its folders, sorted by name, their sizes
// and times in the default locale; nothing while no directory is shown. (The file list
// model keeps a folder it has shown before as a way to the root, whatever its filter
// says.)
class FilesOnly : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // Call it after the model's root path has changed: the filter is evaluated again here and
  // compares each parent with that path.
  void rootChanged(bool shown) {
    rootShown_ = shown;
    invalidateFilter();
  }
  // The files of the shown directory that the backup lacks, by name; the view repaints.
  void markLacking(const std::set<std::string>& names) {
    // Replaces the marks of the directory shown before. The names go through PathText so that they
    // compare equal to the model's fileName(). No dataChanged is emitted, so the caller has to
    // update the viewport.
    lacking_.clear();
    for (const std::string& name : names) lacking_.insert(PathText(name));
  }
  // The mark goes by the row's file name, so it covers each column. Other roles take the locale's
  // text where there is one, else the model's own value.
  QVariant data(const QModelIndex& index, int role) const override {
    if (IsMarkRole(role) && lacking_.contains(files().fileName(mapToSource(index))))
      return LackingMark(role);
    const QVariant local = FileDetailInDefaultLocale(files(), mapToSource(index), role);
    return local.isValid() ? local : QSortFilterProxyModel::data(index, role);
  }

 protected:
  // Folders are dropped directly below the root path alone. The folders leading to it must pass,
  // or mapFromSource could not map the root and the view would have no directory to show.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (!rootShown_) return false;
    if (parent != files().index(files().rootPath())) return true;
    return !files().isDir(files().index(row, 0, parent));
  }

 private:
  const QFileSystemModel& files() const {
    return *static_cast<const QFileSystemModel*>(sourceModel());
  }

  bool rootShown_ = false;
  QSet<QString> lacking_;
};

TFRest::TFRest(QWidget* parent)
    : CompletionListDialog(parent),
      ui_(std::make_unique<Ui::TFRest>()),
      files_(new QFileSystemModel(this)),
      filesOnly_(new FilesOnly(this)),
      completion_(*this) {
  ui_->setupUi(this);
  SetUpLook({ui_->Panel1, ui_->Panel2, ui_->Panel3}, ui_->Memo1, ui_->Label2);
  SetFontSize(ui_->Ergebnis, 16, true);
  SetTextColour(ui_->Fehler, kRed);
  ui_->BitBtn2->setIcon(CompletionGlyph());
  SetUpList(completion_, ui_->LV1,
            {{{QStringLiteral("Quelle"), 200},
              {QStringLiteral("Unterverzeichnis"), 200},
              {QStringLiteral("Ziel"), 200}}},
            ui_->StatusBar1, ui_->BitBtn1, ui_->Panel2);

  // As the model is not read-only, editing a name in the list (edit key, or a click on a selected
  // file) renames the file on the disk.
  files_->setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  files_->setReadOnly(false);
  filesOnly_->setSourceModel(files_);
  // Sorted by name here, so that the order holds from the first file the list shows.
  filesOnly_->setSortCaseSensitivity(Qt::CaseInsensitive);
  filesOnly_->sort(0, Qt::AscendingOrder);
  QTreeView* fileList = ui_->FLB1;
  fileList->setModel(filesOnly_);
  fileList->setRootIsDecorated(false);
  fileList->setItemsExpandable(false);
  fileList->setExpandsOnDoubleClick(false);
  fileList->setUniformRowHeights(true);
  fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fileList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  fileList->setSortingEnabled(false);
  fileList->header()->setSectionsClickable(false);
  ShowStatusPath(ShownDirectory());

  ui_->Splitter1->setStretchFactor(0, 1);
  ui_->Splitter1->setStretchFactor(1, 0);
  ui_->Splitter1->setSizes(
      {width() - kFileListWidth - ui_->Splitter1->handleWidth(), kFileListWidth});

  connect(ui_->LV1, &QTableWidget::itemSelectionChanged, this, &TFRest::LV1SelectItem);
  connect(fileList, &QTreeView::doubleClicked, this, &TFRest::FLB1DblClick);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TFRest::BitBtn2Click);
  connect(ui_->Button1, &QPushButton::clicked, this, &TFRest::Button1Click);
}

TFRest::~TFRest() = default;

// The report must hold at least two lines, as at() throws otherwise. The old run's result is
// cleared first, and closeRequested_ is reset before exec() so that a close asked for in an
// earlier showing does not end this one.
void TFRest::ShowReport(const CheckReport& report, const std::string& excludedExtensions,
                        const std::string& excludedFiles) {
  ui_->Button1->hide();
  ShowRunResult(false);
  ui_->Memo1->setPlainText(ToQString(report.lines.at(0)) + QLatin1Char('\n') +
                           ToQString(report.lines.at(1)) + QLatin1Char(' '));
  completion_.ExcludedExtensions = excludedExtensions;
  completion_.ExcludedFiles = excludedFiles;
  completion_.FillRows(report);
  // With no rows the file list keeps what it showed before.
  if (!completion_.Rows.empty()) shownRow_ = completion_.Rows[0];
  fileListPending_ = AutoComplete;
  if (fileListPending_)
    ShowStatusPath(ShownDirectory());
  else
    ShowDirectory();
  closeRequested_ = false;
  if (parentWidget()) CentreOver(this, parentWidget());
  exec();
}

// The order matters: the root path is set first, the filter is evaluated against it, and only then
// can the root be mapped to the proxy. Without a row the root index is invalid, which would show
// the model's top level, but the filter then rejects all rows.
void TFRest::ShowDirectory() {
  fileListPending_ = false;
  const QModelIndex root =
      shownRow_ ? files_->setRootPath(PathText(ShownDirectory())) : QModelIndex();
  filesOnly_->rootChanged(shownRow_.has_value());
  if (shownRow_) filesOnly_->markLacking(completion_.LackingFiles(*shownRow_));
  ui_->FLB1->setRootIndex(filesOnly_->mapFromSource(root));
  ui_->FLB1->viewport()->update();
  ShowStatusPath(ShownDirectory());
}

// The two parts are joined as they stand; no separator is put between them.
std::string TFRest::ShownDirectory() const {
  return shownRow_ ? shownRow_->source + shownRow_->relative : std::string();
}

// Spontaneous events come from the window system, for example when a minimised window is restored,
// and must not start the run again. The queued call lets the show finish before the copying
// starts.
void TFRest::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  autoRunPending_ = true;
  QMetaObject::invokeMethod(this, &TFRest::FormActivate, Qt::QueuedConnection);
}

void TFRest::FormActivate() {
  if (!autoRunPending_) return;
  autoRunPending_ = false;
  if (!AutoComplete) return;
  RunShowingResult([this] { completion_.AutomaticRun(); });
}

// ran_ is set by switchToRunning during run(). If a run ends without getting there, the earlier
// result stays on show, and the file list is read again only if it was still waiting for the
// automatic run.
template <typename Run>
void TFRest::RunShowingResult(Run run) {
  RunThenHonourClose([&] {
    ran_ = false;
    run();
    if (ran_) ShowRunResult(true);
    // The copies change which files the backup lacks; in completion mode the file list
    // waited for them.
    if (ran_ || fileListPending_) ShowDirectory();
  });
}

void TFRest::ShowRunResult(bool shown) {
  const QString failure = shown ? ToQString(completion_.Failure) : QString();
  ui_->Ergebnis->setText(shown ? ToQString(CopiedCountText(completion_.Copied))
                                     .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                               : QString());
  ui_->Fehler->setText(failure.isEmpty() ? QString() : QStringLiteral("Fehler: ") + failure);
  ui_->Fehler->setToolTip(failure);
}

// The base class goes first, since the result is measured from the button and the failure text
// from the result. With the button at 645 and a result 117 wide, the result moves to 645 - 12 -
// 117 = 516; a failure text starting at 300 then gets 516 - 8 - 300 = 208. In a narrow window the
// width stops at 0.
void TFRest::PlaceAnchoredControls() {
  CompletionListDialog::PlaceAnchoredControls();
  QLabel* result = ui_->Ergebnis;
  result->move(ui_->BitBtn1->x() - kResultGap - result->width(), result->y());
  QLabel* failure = ui_->Fehler;
  failure->resize(std::max(0, result->x() - kFailureGap - failure->x()), failure->height());
}

// The current row can be one that was just deselected, hence the second check. shownRow_ takes a
// copy, so it stays valid when rows leave completion_.Rows.
void TFRest::LV1SelectItem() {
  const int row = ui_->LV1->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= completion_.Rows.size()) return;
  if (!ui_->LV1->selectionModel()->isRowSelected(row, QModelIndex())) return;
  shownRow_ = completion_.Rows[static_cast<size_t>(row)];
  ShowDirectory();
}

void TFRest::FLB1DblClick() {
  const QModelIndexList selected = ui_->FLB1->selectionModel()->selectedRows();
  if (!ui_->FLB1->currentIndex().isValid() || selected.isEmpty()) return;
  const QModelIndex file = filesOnly_->mapToSource(selected.first());
  OpenTextFile(QFile::encodeName(files_->filePath(file)).toStdString());
}

void TFRest::BitBtn2Click() {
  RunShowingResult([this] { completion_.ManualRun(); });
}

void TFRest::Button1Click() { completion_.Stop(); }

void TFRest::showSelection(int32_t figure, bool anyTicked) {
  TakeRemovedRows();
  ui_->Label2->setText(QString::number(figure));
  ui_->BitBtn2->setEnabled(anyTicked);
}

// Noting ran_ here tells RunShowingResult that there is a result to show. The start button stays
// disabled until showSelection reports ticked rows; repaint() draws the change at once instead of
// waiting for the event loop.
void TFRest::switchToRunning() {
  ran_ = true;
  ShowRunResult(false);
  ui_->BitBtn2->setEnabled(false);
  ui_->Button1->show();
  repaint();
}

void TFRest::switchToFinished() {
  paintProgress();
  ui_->Button1->hide();
}
