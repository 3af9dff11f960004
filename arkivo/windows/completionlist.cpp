/*
 * Keeps a table in step with the rows of a running completion and passes the user's ticks back to
 * it. Removals, count texts and the row to bring into view are first only recorded; they reach the
 * table together, when a paint is due or when the row numbers are about to change. SetUpList has
 * to run before rows arrive or the dialog can be closed, because it stores the completion and
 * widgets that the other methods use unchecked. While the code itself changes items, fillingList_
 * is set, so that these changes are not taken for ticks of the user.
 */
#include "arkivo/windows/completionlist.h"

#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "arkivo/engine/backupcompletion.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/widgets/qtext.h"

using namespace engine;
using namespace widgets;

namespace windows {

namespace {

constexpr int kRowHeight = 18;
constexpr int kTickWidth = 20;
constexpr int kCountWidth = 45;
// Room the status bar's own frame and margins take from its message.
constexpr int kStatusPadding = 12;

}  // namespace

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

QIcon SheetGlyph(double sheetLeft, const std::function<void(QPainter&)>& mark) {
  QPixmap glyph(18, 18);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(Qt::white);
  // The half pixel puts the one-pixel outline exactly on a pixel row: at 1.5 it covers 1 to 2,
  // where a whole number would smear it over two rows.
  painter.drawRect(QRectF(sheetLeft, 1.5, 11, 14));
  painter.setPen(Qt::NoPen);
  painter.setBrush(kGreen);
  mark(painter);
  return QIcon(glyph);
}

CompletionListDialog::CompletionListDialog(QWidget* parent) : QDialog(parent) {}

void CompletionListDialog::SetUpList(BackupCompletion& completion, QTableWidget* list,
                                     const std::array<ColumnLook, 3>& columns, QStatusBar* status,
                                     QPushButton* close, QWidget* bottomPanel) {
  completion_ = &completion;
  list_ = list;
  status_ = status;
  close_ = close;
  bottomPanel_ = bottomPanel;
  // The distance the design gives it, the dialog as wide as its design.
  closeMargin_ = width() - close->x() - close->width();

  list->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Anzahl"), columns[0].header,
                                   columns[1].header, columns[2].header});
  // The header item exists only once the labels are set, and its own alignment wins over the
  // default given to the header below.
  list->horizontalHeaderItem(kCount)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QHeaderView* header = list->horizontalHeader();
  // Otherwise the style's minimum section size could make the narrow tick column wider than asked
  // for.
  header->setMinimumSectionSize(0);
  header->resizeSection(kTick, kTickWidth);
  header->resizeSection(kCount, kCountWidth);
  // kSource is 2, so columns 2, 3 and 4 take the entries 0, 1 and 2.
  for (int column = kSource; column <= kTarget; ++column)
    header->resizeSection(column, columns[static_cast<size_t>(column - kSource)].width);
  list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setSectionsClickable(true);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(kRowHeight);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A row's number is also its number in the completion; sorting the table would send ticks and
  // counts to the wrong directories.
  list->setSortingEnabled(false);
  list->setShowGrid(true);
  list->setWordWrap(false);

  bottomPanel->installEventFilter(this);
  status->installEventFilter(this);
  // The signal also comes for changes made by the code and for other columns; only a tick set by
  // the user may go back to the completion.
  connect(list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!fillingList_ && item->column() == kTick) LV1Change(item->row());
  });
  connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &CompletionListDialog::LV1ColumnClick);
  connect(close, &QPushButton::clicked, this, &CompletionListDialog::BitBtn1Click);
}

void CompletionListDialog::SetUpLook(std::initializer_list<QWidget*> panels, QPlainTextEdit* memo,
                                     QLabel* figure) {
  setFont(SansFont(11));
  for (QWidget* panel : panels) SetBackground(panel, kPaleYellow);
  QPalette memoColours = memo->palette();
  memoColours.setColor(QPalette::Base, kStripYellow);
  memo->setPalette(memoColours);
  SetFontSize(memo, 13, true);
  SetFontSize(figure, 24, false);
}

void CompletionListDialog::LV1Change(int row) {
  const QTableWidgetItem* tick = list_->item(row, kTick);
  completion_->SetTicked(static_cast<size_t>(row), tick && tick->checkState() == Qt::Checked);
}

void CompletionListDialog::LV1ColumnClick(int column) {
  if (column == kTick) completion_->ToggleAllTicks();
}

bool CompletionListDialog::Running() const { return completion_->Busy; }

// During a run the wish is only noted; RunThenHonourClose calls done() once the run has returned.
void CompletionListDialog::BitBtn1Click() {
  if (Running())
    closeRequested_ = true;
  else
    done(QDialog::Rejected);
}

void CompletionListDialog::reject() { BitBtn1Click(); }

void CompletionListDialog::ShowStatusPath(const std::string& path) {
  // The whole path is kept, so that a resize shortens it anew from the full text and not from one
  // already shortened.
  statusPath_ = path;
  const QString text = PathText(path);
  status_->setToolTip(text);
  status_->showMessage(
      status_->fontMetrics().elidedText(text, Qt::ElideMiddle, status_->width() - kStatusPadding));
}

void CompletionListDialog::PlaceAnchoredControls() {
  // With a margin of 10 and a button 90 wide, a panel 700 wide puts the button at 600.
  close_->move(bottomPanel_->width() - closeMargin_ - close_->width(), close_->y());
}

bool CompletionListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == bottomPanel_) PlaceAnchoredControls();
  if (event->type() == QEvent::Resize && watched == status_) ShowStatusPath(statusPath_);
  return QDialog::eventFilter(watched, event);
}

void CompletionListDialog::clearRows() {
  // Removals still pending go with the rows; carried out later, they would take rows out of the
  // next filling.
  removedCount_ = 0;
  fillingList_ = true;
  list_->setRowCount(0);
  fillingList_ = false;
}

void CompletionListDialog::addRow(const CompletionRow& row) {
  // Without this the rows already removed would still count, and the new row would get too high a
  // number.
  TakeRemovedRows();
  fillingList_ = true;
  const int index = list_->rowCount();
  list_->insertRow(index);
  auto* tick = new QTableWidgetItem();
  tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
  list_->setItem(index, kTick, tick);
  const std::string* texts[] = {&row.countText, &row.source, &row.relative, &row.target};
  // kCount is 1, so column 1 reads texts[0] and column 4 texts[3]. The paths are decoded as file
  // names, the count is not.
  for (int column = kCount; column <= kTarget; ++column) {
    auto* item = new QTableWidgetItem(column == kCount ? ToQString(*texts[0])
                                                       : PathText(*texts[column - kCount]));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (column == kCount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->setItem(index, column, item);
  }
  fillingList_ = false;
}

void CompletionListDialog::removeRow(size_t row) {
  // Pending count texts and the row in view are numbered before this removal.
  if (!countTexts_.empty() || rowInView_) ApplyCountTexts();
  const int index = static_cast<int>(row);
  // Removing 7, 6 and 5 in turn only widens the block to first 5, count 3. A 2 after that does not
  // adjoin it, so the three leave the table before a new block starts at 2. Rows below the block
  // keep their numbers meanwhile.
  if (removedCount_ > 0 && index + 1 != removedFirst_) TakeRemovedRows();
  removedFirst_ = index;
  ++removedCount_;
}

void CompletionListDialog::TakeRemovedRows() {
  if (removedCount_ == 0) return;
  list_->model()->removeRows(removedFirst_, removedCount_);
  removedCount_ = 0;
}

void CompletionListDialog::setRowTicked(size_t row, bool ticked) {
  TakeRemovedRows();
  fillingList_ = true;
  list_->item(static_cast<int>(row), kTick)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  fillingList_ = false;
}

void CompletionListDialog::setRowCountText(size_t row, const std::string& text) {
  // A newer text for the same row replaces one not yet shown, so only the latest figure is
  // painted.
  countTexts_[row] = ToQString(text);
  paintWhenDue();
}

void CompletionListDialog::keepRowInView(size_t row) {
  rowInView_ = row;
  paintWhenDue();
}

void CompletionListDialog::pump() {
  // Handling events can deliver a click on a row, so the table's numbering must match the
  // completion's first.
  TakeRemovedRows();
  pacer_.pump();
}

void CompletionListDialog::paintWhenDue() {
  if (pacer_.paintDue()) paintProgress();
}

QRegion CompletionListDialog::ApplyCountTexts() {
  // The pending texts are numbered as after these removals, since removeRow applies older texts
  // before it records a removal.
  TakeRemovedRows();
  QRegion changed;
  fillingList_ = true;
  for (const auto& [row, text] : countTexts_) {
    QTableWidgetItem* count = list_->item(static_cast<int>(row), kCount);
    count->setText(text);
    changed += list_->visualItemRect(count);
  }
  fillingList_ = false;
  countTexts_.clear();
  if (rowInView_) list_->scrollToItem(list_->item(static_cast<int>(*rowInView_), kTick));
  rowInView_.reset();
  return changed;
}

// Only the cells that changed are painted: the list changes by one figure per row.
void CompletionListDialog::paintProgress() {
  const QRegion changed = ApplyCountTexts();
  // repaint() paints at once; update() would wait until events are handled again.
  if (!changed.isEmpty()) list_->viewport()->repaint(changed);
  pacer_.painted();
}

}  // namespace windows
