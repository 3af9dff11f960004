/*
 * Runs one stored synchronisation and shows its progress. ShowSynchronisation() has to come first:
 * it keeps the index and puts the pairs into the grid. The start button then hands this dialog to
 * an engine::SyncRun as its display, and the run's calls are passed on to RunProgress, which
 * stores and paints the texts. The button's handler lasts as long as the run, so a cancel has to
 * be handled within that call.
 */
#include "arkivo/windows/syncrundialog.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QShowEvent>

#include "arkivo/engine/syncrun.h"
#include "arkivo/store/synchronisations.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/widgets/qtext.h"
#include "ui_syncrundialog.h"

using namespace widgets;

namespace windows {

namespace {

constexpr int kMinimumWidth = 400;
// Enough height for the two panels, the grid's header and one row.
constexpr int kMinimumHeight = 57 + 153 + 40;
constexpr int kCountColumnWidth = 60;
constexpr int kLabelMargin = 16;

}  // namespace

// progress_ copies the control pointers, so setupUi() must have run before it is built;
// MadeControls() sees to that as long as ui_ is declared ahead of progress_. The list fills
// RunProgress::Controls by position, and two labels or buttons swapped in it would still compile.
SyncRunDialog::SyncRunDialog(QWidget* parent)
    : QDialog(parent),
      ui_(MadeControls<Ui::SyncRunDialog>(this)),
      progress_({ui_->Panel1, ui_->Label2, ui_->Label4, ui_->SG1, ui_->Panel2, ui_->Panel3,
                 ui_->Animate1, ui_->Label7, ui_->Label8, ui_->BitBtn4, ui_->BitBtn5,
                 ui_->BitBtn1}) {
  setFont(SansFont(11));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  for (QWidget* panel : {ui_->Panel1, ui_->Panel2, ui_->Panel3}) SetBackground(panel, kPaleYellow);
  for (QWidget* label : {ui_->Label2, ui_->Label4}) SetFontSize(label, 11, true);
  SetFontSize(ui_->Label8, 16, true);
  SetFontSize(ui_->BitBtn2, 11, true);
  ui_->SG1->setTitleColor(kStripYellow);
  ui_->SG1->setCell(0, 0, "1. Verzeichnis");
  ui_->SG1->setCell(1, 0, "2. Verzeichnis");
  ui_->SG1->setCell(2, 0, "Anzahl");
  // A scroll area's mouse events arrive at its viewport, and the header is a view with a viewport
  // of its own, so each gets the filter.
  ui_->SG1->viewport()->installEventFilter(this);
  ui_->SG1->horizontalHeader()->viewport()->installEventFilter(this);
  ui_->Panel1->installEventFilter(this);
  ui_->Panel2->installEventFilter(this);

  connect(ui_->BitBtn2, &QPushButton::clicked, this, &SyncRunDialog::BitBtn2Click);
  connect(ui_->BitBtn4, &QPushButton::clicked, this, &SyncRunDialog::BitBtn4Click);
  // done() passes by reject() and its check for a run. While one goes on, BitBtn5 is disabled and
  // BitBtn1 is hidden with the start area.
  for (QPushButton* close : {ui_->BitBtn1, ui_->BitBtn5})
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

SyncRunDialog::~SyncRunDialog() = default;

void SyncRunDialog::ShowSynchronisation(size_t index) {
  index_ = index;
  const store::Synchronisation& sync = store::Synchronisations->Get(index);
  setWindowTitle(QStringLiteral("Synchronisation \"") + ToQString(sync.name) +
                 QStringLiteral("\""));
  ui_->Label2->setText(ToQString(sync.name));
  // Row 0 holds the titles, so three pairs need four rows and pairs[0] goes to row 1.
  ui_->SG1->setGridRowCount(static_cast<int>(sync.pairs.size()) + 1);
  for (size_t i = 0; i < sync.pairs.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    ui_->SG1->setCell(0, row, sync.pairs[i].first);
    ui_->SG1->setCell(1, row, sync.pairs[i].second);
    // Takes away the result that an earlier run may have left in this row.
    ui_->SG1->setCell(2, row, std::string());
  }
  progress_.showStartArea();
}

void SyncRunDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show event comes from the window system, as when a minimised window returns;
  // FormShow() would then empty the texts of a run.
  if (!event->spontaneous()) FormShow();
}

void SyncRunDialog::FormShow() {
  QHeaderView* header = ui_->SG1->horizontalHeader();
  header->resizeSection(2, kCountColumnWidth);
  // The second column takes what the others leave: 600 - 250 - 60 = 290. A very wide first column
  // could make that negative, hence the lower bound.
  header->resizeSection(
      1, std::max(header->minimumSectionSize(),
                  ui_->SG1->clientWidth() - header->sectionSize(0) - kCountColumnWidth));
  progress_.clear();
  ui_->BitBtn2->setFocus();
}

bool SyncRunDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && (watched == ui_->Panel1 || watched == ui_->Panel2)) {
    progress_.placeAnchoredControls();
    ui_->Label9->resize(ui_->Panel3->width() - ui_->Label9->x() - kLabelMargin,
                        ui_->Label9->height());
  } else if (watched == ui_->SG1->viewport() && event->type() == QEvent::Resize) {
    ui_->SG1->FillLastColumn();
  } else if (event->type() == QEvent::MouseButtonRelease &&
             (watched == ui_->SG1->viewport() ||
              watched == ui_->SG1->horizontalHeader()->viewport())) {
    ui_->SG1->FillLastColumn();
  }
  return QDialog::eventFilter(watched, event);
}

void SyncRunDialog::BitBtn2Click() {
  engine::SyncRun run(*this, *store::Synchronisations);
  // run lives on this call's stack. The pointer lets BitBtn4Click() reach it and is null again
  // before run is destroyed.
  run_ = &run;
  run.RunSync(index_);
  run_ = nullptr;
}

void SyncRunDialog::BitBtn4Click() {
  if (run_) run_->Cancel();
}

void SyncRunDialog::reject() {
  // QDialog sends Escape and the close box here; ignoring them keeps the dialog up while the run
  // still writes to it.
  if (!progress_.running()) QDialog::reject();
}

void SyncRunDialog::setResultCell(int row, const std::string& text) {
  progress_.setResultCell(row, text);
}

void SyncRunDialog::setCurrentFileText(const std::string& text) {
  progress_.setCurrentFileText(text);
}

void SyncRunDialog::setCountText(const std::string& text) { progress_.setCountText(text); }

void SyncRunDialog::switchToRunning() { progress_.switchToRunning(); }

void SyncRunDialog::switchToFinished() { progress_.switchToFinished(); }

void SyncRunDialog::pump() { progress_.pump(); }

}  // namespace windows
