#include "arkivo/windows/restform.h"

#include <QBrush>
#include <QFile>
#include <QFileSystemModel>
#include <QFont>
#include <QHeaderView>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableWidgetItem>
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
constexpr int kRowHeight = 18;
// Room the status bar's own frame and margins take from its message.
constexpr int kStatusPadding = 12;
// "S&chließen" keeps its distance to the panel's right edge, the run's result its
// distance to "S&chließen", and the failure text fills the room left of the result.
constexpr int kCloseRightMargin = 777 - 645 - 105;
constexpr int kResultGap = 645 - 516 - 117;
constexpr int kFailureGap = 516 - 300 - 208;

enum Column { kTick, kCount, kSource, kRelative, kTarget };
constexpr int kColumnWidths[] = {20, 45, 200, 200, 200};

// The glyph of "Ergänzen": a sheet with a green plus; Qt derives the disabled image.
QIcon CompletionGlyph() {
  QPixmap glyph(18, 18);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(1.5, 1.5, 11, 14));
  painter.setPen(Qt::NoPen);
  painter.setBrush(kGreen);
  painter.drawRect(QRectF(11, 6, 3, 11));
  painter.drawRect(QRectF(7, 10, 11, 3));
  return QIcon(glyph);
}

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// A file the backup lacks is shown in bold red, its tip saying so.
bool IsMarkRole(int role) {
  return role == Qt::FontRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole;
}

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
  void rootChanged(bool shown) {
    rootShown_ = shown;
    invalidateFilter();
  }
  // The files of the shown directory that the backup lacks, by name; the view repaints.
  void markLacking(const std::set<std::string>& names) {
    lacking_.clear();
    for (const std::string& name : names) lacking_.insert(PathText(name));
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (IsMarkRole(role) && lacking_.contains(files().fileName(mapToSource(index))))
      return LackingMark(role);
    const QVariant local = FileDetailInDefaultLocale(files(), mapToSource(index), role);
    return local.isValid() ? local : QSortFilterProxyModel::data(index, role);
  }

 protected:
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
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFRest>()),
      files_(new QFileSystemModel(this)),
      filesOnly_(new FilesOnly(this)),
      completion_(*this) {
  ui_->setupUi(this);
  setFont(SansFont(11));

  for (QWidget* panel : {ui_->Panel1, ui_->Panel2, ui_->Panel3}) SetBackground(panel, kPaleYellow);
  QPalette memoColours = ui_->Memo1->palette();
  memoColours.setColor(QPalette::Base, kStripYellow);
  ui_->Memo1->setPalette(memoColours);
  SetFontSize(ui_->Memo1, 13, true);
  SetFontSize(ui_->Label2, 24, false);
  SetFontSize(ui_->Ergebnis, 16, true);
  SetTextColour(ui_->Fehler, kRed);
  ui_->BitBtn2->setIcon(CompletionGlyph());

  QTableWidget* list = ui_->LV1;
  list->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Anzahl"),
                                   QStringLiteral("Quelle"), QStringLiteral("Unterverzeichnis"),
                                   QStringLiteral("Ziel")});
  list->horizontalHeaderItem(kCount)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  list->horizontalHeader()->setMinimumSectionSize(0);
  for (int column = kTick; column <= kTarget; ++column)
    list->horizontalHeader()->resizeSection(column, kColumnWidths[column]);
  list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setSectionsClickable(true);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(kRowHeight);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSortingEnabled(false);
  list->setShowGrid(true);
  list->setWordWrap(false);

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
  ShowStatusPath();

  ui_->Splitter1->setStretchFactor(0, 1);
  ui_->Splitter1->setStretchFactor(1, 0);
  ui_->Splitter1->setSizes(
      {width() - kFileListWidth - ui_->Splitter1->handleWidth(), kFileListWidth});
  ui_->Panel2->installEventFilter(this);
  ui_->StatusBar1->installEventFilter(this);

  connect(list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!fillingList_ && item->column() == kTick) LV1Change(item->row());
  });
  connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFRest::LV1ColumnClick);
  connect(list, &QTableWidget::itemSelectionChanged, this, &TFRest::LV1SelectItem);
  connect(fileList, &QTreeView::doubleClicked, this, &TFRest::FLB1DblClick);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TFRest::BitBtn2Click);
  connect(ui_->Button1, &QPushButton::clicked, this, &TFRest::Button1Click);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &TFRest::BitBtn1Click);
}

TFRest::~TFRest() = default;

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
    ShowStatusPath();
  else
    ShowDirectory();
  closeRequested_ = false;
  if (parentWidget()) CentreOver(this, parentWidget());
  exec();
}

void TFRest::ShowDirectory() {
  fileListPending_ = false;
  const QModelIndex root =
      shownRow_ ? files_->setRootPath(PathText(ShownDirectory())) : QModelIndex();
  filesOnly_->rootChanged(shownRow_.has_value());
  if (shownRow_) filesOnly_->markLacking(completion_.LackingFiles(*shownRow_));
  ui_->FLB1->setRootIndex(filesOnly_->mapFromSource(root));
  ui_->FLB1->viewport()->update();
  ShowStatusPath();
}

std::string TFRest::ShownDirectory() const {
  return shownRow_ ? shownRow_->source + shownRow_->relative : std::string();
}

// A path wider than the status bar loses its middle; the tip shows it whole.
void TFRest::ShowStatusPath() {
  QStatusBar* status = ui_->StatusBar1;
  const QString path = PathText(ShownDirectory());
  status->setToolTip(path);
  status->showMessage(
      status->fontMetrics().elidedText(path, Qt::ElideMiddle, status->width() - kStatusPadding));
}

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
  RunThenHonourClose([this] { completion_.AutomaticRun(); });
}

template <typename Run>
void TFRest::RunThenHonourClose(Run run) {
  ran_ = false;
  run();
  if (ran_) ShowRunResult(true);
  // The copies change which files the backup lacks; in completion mode the file list
  // waited for them.
  if (ran_ || fileListPending_) ShowDirectory();
  if (closeRequested_) done(QDialog::Rejected);
}

void TFRest::ShowRunResult(bool shown) {
  const QString failure = shown ? ToQString(completion_.Failure) : QString();
  ui_->Ergebnis->setText(shown ? ToQString(CopiedCountText(completion_.Copied))
                                     .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                               : QString());
  ui_->Fehler->setText(failure.isEmpty() ? QString() : QStringLiteral("Fehler: ") + failure);
  ui_->Fehler->setToolTip(failure);
}

void TFRest::LV1Change(int row) {
  const QTableWidgetItem* tick = ui_->LV1->item(row, kTick);
  completion_.SetTicked(static_cast<size_t>(row), tick && tick->checkState() == Qt::Checked);
}

void TFRest::LV1ColumnClick(int column) {
  if (column == kTick) completion_.ToggleAllTicks();
}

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
  RunThenHonourClose([this] { completion_.ManualRun(); });
}

void TFRest::Button1Click() { completion_.Stop(); }

void TFRest::BitBtn1Click() {
  if (completion_.Busy)
    closeRequested_ = true;
  else
    done(QDialog::Rejected);
}

void TFRest::reject() { BitBtn1Click(); }

void TFRest::PlaceAnchoredControls() {
  QPushButton* close = ui_->BitBtn1;
  close->move(ui_->Panel2->width() - kCloseRightMargin - close->width(), close->y());
  QLabel* result = ui_->Ergebnis;
  result->move(close->x() - kResultGap - result->width(), result->y());
  QLabel* failure = ui_->Fehler;
  failure->resize(std::max(0, result->x() - kFailureGap - failure->x()), failure->height());
}

bool TFRest::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == ui_->Panel2) PlaceAnchoredControls();
  if (event->type() == QEvent::Resize && watched == ui_->StatusBar1) ShowStatusPath();
  return QDialog::eventFilter(watched, event);
}

void TFRest::clearRows() {
  removedCount_ = 0;
  fillingList_ = true;
  ui_->LV1->setRowCount(0);
  fillingList_ = false;
}

void TFRest::addRow(const CompletionRow& row) {
  TakeRemovedRows();
  fillingList_ = true;
  QTableWidget* list = ui_->LV1;
  const int index = list->rowCount();
  list->insertRow(index);
  auto* tick = new QTableWidgetItem();
  tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
  list->setItem(index, kTick, tick);
  const std::string* texts[] = {&row.countText, &row.source, &row.relative, &row.target};
  for (int column = kCount; column <= kTarget; ++column) {
    auto* item = new QTableWidgetItem(column == kCount ? ToQString(*texts[0])
                                                       : PathText(*texts[column - kCount]));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (column == kCount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list->setItem(index, column, item);
  }
  fillingList_ = false;
}

void TFRest::removeRow(size_t row) {
  // Pending count texts and the row in view are numbered before this removal.
  if (!countTexts_.empty() || rowInView_) ApplyCountTexts();
  const int index = static_cast<int>(row);
  if (removedCount_ > 0 && index + 1 != removedFirst_) TakeRemovedRows();
  removedFirst_ = index;
  ++removedCount_;
}

void TFRest::TakeRemovedRows() {
  if (removedCount_ == 0) return;
  ui_->LV1->model()->removeRows(removedFirst_, removedCount_);
  removedCount_ = 0;
}

void TFRest::setRowTicked(size_t row, bool ticked) {
  TakeRemovedRows();
  fillingList_ = true;
  ui_->LV1->item(static_cast<int>(row), kTick)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  fillingList_ = false;
}

void TFRest::setRowCountText(size_t row, const std::string& text) {
  countTexts_[row] = ToQString(text);
  paintWhenDue();
}

void TFRest::keepRowInView(size_t row) {
  rowInView_ = row;
  paintWhenDue();
}

void TFRest::showSelection(int32_t figure, bool anyTicked) {
  TakeRemovedRows();
  ui_->Label2->setText(QString::number(figure));
  ui_->BitBtn2->setEnabled(anyTicked);
}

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

void TFRest::pump() {
  TakeRemovedRows();
  pacer_.pump();
}

void TFRest::paintWhenDue() {
  if (pacer_.paintDue()) paintProgress();
}

QRegion TFRest::ApplyCountTexts() {
  TakeRemovedRows();
  QTableWidget* list = ui_->LV1;
  QRegion changed;
  fillingList_ = true;
  for (const auto& [row, text] : countTexts_) {
    QTableWidgetItem* count = list->item(static_cast<int>(row), kCount);
    count->setText(text);
    changed += list->visualItemRect(count);
  }
  fillingList_ = false;
  countTexts_.clear();
  if (rowInView_) list->scrollToItem(list->item(static_cast<int>(*rowInView_), kTick));
  rowInView_.reset();
  return changed;
}

// Only the cells that changed are painted: the list changes by one figure per row.
void TFRest::paintProgress() {
  const QRegion changed = ApplyCountTexts();
  if (!changed.isEmpty()) ui_->LV1->viewport()->repaint(changed);
  pacer_.painted();
}
