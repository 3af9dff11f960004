#include "arkivo/windows/restform.h"

#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMetaObject>
#include <QPainter>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableWidget>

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

// The glyph of "Ergänzen": a sheet with a green plus.
QIcon CompletionGlyph() {
  return SheetGlyph(1.5, [](QPainter& painter) {
    painter.drawRect(QRectF(11, 6, 3, 11));
    painter.drawRect(QRectF(7, 10, 11, 3));
  });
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
  QVariant data(const QModelIndex& index, int role) const override {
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
};

TFRest::TFRest(QWidget* parent)
    : CompletionListDialog(parent),
      ui_(std::make_unique<Ui::TFRest>()),
      files_(new QFileSystemModel(this)),
      filesOnly_(new FilesOnly(this)),
      completion_(*this) {
  ui_->setupUi(this);
  SetUpLook({ui_->Panel1, ui_->Panel2, ui_->Panel3}, ui_->Memo1, ui_->Label2);
  ui_->BitBtn2->setIcon(CompletionGlyph());
  SetUpList(completion_, ui_->LV1,
            {{{QStringLiteral("Quelle"), 200},
              {QStringLiteral("Unterverzeichnis"), 200},
              {QStringLiteral("Ziel"), 200}}},
            ui_->StatusBar1, ui_->BitBtn1, ui_->Panel2);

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
  ShowStatusPath(shownDirectory_);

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

void TFRest::ShowReport(const CheckReport& report, const std::string& excludedExtensions,
                        const std::string& excludedFiles) {
  ui_->Button1->hide();
  ui_->Memo1->setPlainText(ToQString(report.lines.at(0)) + QLatin1Char('\n') +
                           ToQString(report.lines.at(1)) + QLatin1Char(' '));
  completion_.ExcludedExtensions = excludedExtensions;
  completion_.ExcludedFiles = excludedFiles;
  completion_.FillRows(report);
  // With no rows the file list keeps what it showed before.
  if (!completion_.Rows.empty())
    shownDirectory_ = completion_.Rows[0].source + completion_.Rows[0].relative;
  fileListPending_ = AutoComplete;
  if (fileListPending_)
    ShowStatusPath(shownDirectory_);
  else
    ShowDirectory(shownDirectory_);
  closeRequested_ = false;
  exec();
}

void TFRest::ShowDirectory(const std::string& directory) {
  shownDirectory_ = directory;
  fileListPending_ = false;
  const bool shown = !directory.empty();
  const QModelIndex root = shown ? files_->setRootPath(PathText(directory)) : QModelIndex();
  filesOnly_->rootChanged(shown);
  ui_->FLB1->setRootIndex(filesOnly_->mapFromSource(root));
  ShowStatusPath(directory);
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
  RunThenHonourClose([this] {
    completion_.AutomaticRun();
    if (fileListPending_) ShowDirectory(shownDirectory_);
  });
}

void TFRest::LV1SelectItem() {
  const int row = ui_->LV1->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= completion_.Rows.size()) return;
  if (!ui_->LV1->selectionModel()->isRowSelected(row, QModelIndex())) return;
  const CompletionRow& selected = completion_.Rows[static_cast<size_t>(row)];
  ShowDirectory(selected.source + selected.relative);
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

void TFRest::showSelection(int32_t figure, bool anyTicked) {
  TakeRemovedRows();
  ui_->Label2->setText(QString::number(figure));
  ui_->BitBtn2->setEnabled(anyTicked);
}

void TFRest::switchToRunning() {
  ui_->BitBtn2->setEnabled(false);
  ui_->Button1->show();
  repaint();
}

void TFRest::switchToFinished() {
  paintProgress();
  ui_->Button1->hide();
}
