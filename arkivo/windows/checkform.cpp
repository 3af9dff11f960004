/*
 * Runs the check of a definition and shows its progress. The check object gets the dialog itself
 * and works through its row, figure and state methods. A normal showing starts the check through a
 * queued FormActivate; CheckAndComplete starts it directly and then hands the report to FRest
 * without waiting for a click. Closing during a run is only noted in closeRequested_ and carried
 * out once RunCount has returned. The closing routes end in done, which clears the report.
 */
#include "arkivo/windows/checkform.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QShowEvent>
#include <QStringList>

#include "arkivo/windows/restform.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/timeproc.h"
#include "shared/widgets/qtext.h"
#include "ui_checkform.h"

using namespace engine;
using namespace widgets;
using namespace windows;

namespace {

constexpr int kMinimumWidth = 555;
// Enough height for the two panels, the grid's header and one row.
constexpr int kMinimumHeight = 33 + 156 + 40;
// The column order is fixed: sourceDirectory reads column 0, targetDirectory column 1, and
// setRowResult writes column 2.
constexpr char kHeaderRow[] = "Quellverzeichnisse\rZielverzeichnisse\rFehlende";
// "S&chließen" keeps its distance to the panel's right edge.
constexpr int kCloseRightMargin = 555 - 393 - 120;
const QString kBlanks = QStringLiteral("       ");

}  // namespace

TFCheck::TFCheck(TFRest* rest, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFCheck>()), FRest(rest), check_(*this) {
  ui_->setupUi(this);
  setFont(SansFont(11));
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  SetBackground(ui_->Panel1, kGoldYellow);
  SetBackground(ui_->Panel2, kGoldYellow);
  for (QWidget* label : {ui_->Label2, ui_->Label4, ui_->Label6, ui_->Label8, ui_->Label12})
    SetFontSize(label, 11, true);
  SetFontSize(ui_->Label10, 13, true);
  SetFontSize(ui_->BitBtn2, 11, true);
  SetFontSize(ui_->BitBtn4, 11, true);
  ui_->Animate1->setKind(FileAnimation::Kind::Search);

  ui_->SG1->setTitleColor(kStripYellow);
  // In Qt's scroll areas mouse and resize events arrive at the viewport, not at the grid or header
  // itself, so the filter sits there.
  ui_->SG1->viewport()->installEventFilter(this);
  ui_->SG1->horizontalHeader()->viewport()->installEventFilter(this);
  ui_->Panel2->installEventFilter(this);

  connect(ui_->BitBtn1, &QPushButton::clicked, this, &TFCheck::BitBtn1Click);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TFCheck::BitBtn2Click);
  connect(ui_->BitBtn4, &QPushButton::clicked, this, &TFCheck::BitBtn4Click);
}

TFCheck::~TFCheck() = default;

void TFCheck::ShowDefinitionName(const std::string& name) {
  const QString shown = ToQString(name);
  setWindowTitle(QStringLiteral("Sicherungsüberprüfung für \"") + shown + QStringLiteral("\""));
  ui_->Label2->setText(shown);
}

// Grid row 0 holds the headings, so 3 directory rows need 4 grid rows; rowCount takes the one off
// again. Row numbers passed to the other methods therefore start at 1 for the directories.
void TFCheck::SetRowCount(int rows) { ui_->SG1->setGridRowCount(rows + 1); }

// Splits the text at each carriage return. Columns without a part are emptied, so a text with two
// parts also clears an old result in the third column.
void TFCheck::SetRowText(int row, const std::string& cells) {
  const QStringList texts = ToQString(cells).split(QLatin1Char('\r'));
  for (int column = 0; column < ui_->SG1->columnCount(); ++column)
    ui_->SG1->setCell(column, row, column < texts.size() ? ToStdString(texts[column]) : "");
}

void TFCheck::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, such as after minimising; it must not reset
  // the figures or start another check.
  if (event->spontaneous()) return;
  FormShow();
  // The activation comes once the window is up; whichever comes first, the shown
  // dialog's queued call or a direct call, runs the check.
  checkPending_ = true;
  QMetaObject::invokeMethod(this, &TFCheck::FormActivate, Qt::QueuedConnection);
}

void TFCheck::FormShow() {
  for (QLabel* label : {ui_->Label4, ui_->Label6, ui_->Label8, ui_->Label10, ui_->Label12})
    label->setText(kBlanks);
  SetTextColour(ui_->Label10, Qt::black);
  SetRowText(0, kHeaderRow);
  ui_->SG1->FillLastColumn();
  ui_->BitBtn2->setEnabled(false);
  closeRequested_ = false;
  progressChanged_ = false;
  // An empty text means that no figure has come yet; paintProgress passes over it and the blanks
  // set above stay.
  for (QString* text : {&directoryText_, &sourceTotal_, &toCopy_, &found_, &missing_})
    text->clear();
}

void TFCheck::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TFCheck::FormResize() { ui_->SG1->FillLastColumn(); }

void TFCheck::SG1MouseUp() { ui_->SG1->FillLastColumn(); }

void TFCheck::PlaceAnchoredControls() {
  QPushButton* close = ui_->BitBtn1;
  // Keeps the distance to the right edge, 555 - 393 - 120 = 42: a button 120 wide stands at 393 in
  // a panel 555 wide, and at 493 in one 655 wide.
  close->move(ui_->Panel2->width() - kCloseRightMargin - close->width(), close->y());
}

bool TFCheck::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->Panel2 && event->type() == QEvent::Resize) {
    PlaceAnchoredControls();
  } else if (watched == ui_->SG1->viewport() && event->type() == QEvent::Resize) {
    FormResize();
  } else if (event->type() == QEvent::MouseButtonRelease &&
             (watched == ui_->SG1->viewport() ||
              watched == ui_->SG1->horizontalHeader()->viewport())) {
    SG1MouseUp();
  }
  return QDialog::eventFilter(watched, event);
}

void TFCheck::FormActivate() {
  if (!checkPending_) return;
  // Cleared before the run, so the queued call returns at once if it is delivered during a check
  // that was started directly, or after it.
  checkPending_ = false;
  repaint();
  check_.ExcludedExtensions = ExcludedExtensions;
  check_.ExcludedFiles = ExcludedFiles;
  // While this is set, BitBtn1Click does not close the dialog, which RunCount is still using.
  running_ = true;
  check_.RunCount();
  running_ = false;
  // A close asked for during the check takes effect now; in completion mode the
  // completion route closes the dialog.
  if (closeRequested_ && !completionMode_) done(QDialog::Rejected);
}

void TFCheck::CheckAndComplete() {
  // Must be set before FormActivate, which would otherwise carry out a requested close itself; the
  // dialog would then be closed a second time below.
  completionMode_ = true;
  show();
  FormActivate();
  if (closeRequested_)
    done(QDialog::Rejected);
  else
    Complete(true);
}

void TFCheck::BitBtn2Click() { Complete(false); }

void TFCheck::Complete(bool automatic) {
  // Saving and showing the report must come before done, because FormClose replaces the report
  // with an empty one.
  check_.SaveCountFile();
  FRest->AutoComplete = automatic;
  FRest->ShowReport(check_.Report, ExcludedExtensions, ExcludedFiles);
  done(QDialog::Accepted);
}

// Stops the check without setting closeRequested_, so in check mode the dialog stays open.
void TFCheck::BitBtn4Click() { check_.Cancel(); }

void TFCheck::BitBtn1Click() {
  if (!running_) {
    done(QDialog::Rejected);
    return;
  }
  // During the check: in check mode the dialog closes when the check has ended; in
  // completion mode the close also stops the check and skips the completion.
  closeRequested_ = true;
  if (completionMode_) check_.Cancel();
}

// Qt calls this for Escape and for the window's close button, so both follow the same rules as the
// button during a run. BitBtn1Click ends in done, not in reject, which would call it again.
void TFCheck::reject() { BitBtn1Click(); }

void TFCheck::FormClose() {
  check_.Report = CheckReport();
  completionMode_ = false;
  if (parentWidget()) parentWidget()->show();
}

void TFCheck::done(int result) {
  // The parent is shown before the dialog disappears.
  FormClose();
  QDialog::done(result);
}

int TFCheck::rowCount() const { return ui_->SG1->gridRowCount() - 1; }

std::string TFCheck::sourceDirectory(int row) const { return ui_->SG1->cell(0, row); }

std::string TFCheck::targetDirectory(int row) const { return ui_->SG1->cell(1, row); }

void TFCheck::setRowResult(int row, const std::string& text) {
  ui_->SG1->setCell(2, row, text);
  paintWhenDue();
}

std::string TFCheck::definitionName() const { return ToStdString(ui_->Label2->text()); }

void TFCheck::setDirectoryText(const std::string& text) {
  // Keeps the full text; paintProgress shortens it to the label's width at the time of painting.
  // Like the figures below, it is only stored here, and several changes between two paints cost
  // one repaint.
  directoryText_ = ToQString(text);
  progressChanged_ = true;
  paintWhenDue();
}

void TFCheck::setSourceTotal(int32_t total) {
  sourceTotal_ = QString::number(total);
  progressChanged_ = true;
  paintWhenDue();
}

void TFCheck::setCopyTotals(int32_t toCopy, int32_t found) {
  toCopy_ = QString::number(toCopy);
  found_ = QString::number(found);
  progressChanged_ = true;
  paintWhenDue();
}

void TFCheck::setMissingFigure(int32_t missing, bool complete) {
  missing_ = QString::number(missing);
  complete_ = complete;
  progressChanged_ = true;
  paintWhenDue();
}

void TFCheck::switchToRunning() {
  ui_->Animate1->show();
  ui_->Animate1->play();
  ui_->BitBtn4->setEnabled(true);
  // The window was drawn whole at the activation; only these two changed since.
  ui_->Animate1->repaint();
  ui_->BitBtn4->repaint();
}

void TFCheck::switchToFinished() {
  // Paints without asking the pacer, since the last figures may have come when no paint was due
  // and nothing would bring them up later.
  paintProgress();
  ui_->BitBtn2->setEnabled(true);
  ui_->BitBtn4->setEnabled(false);
  ui_->Animate1->stop();
  ui_->Animate1->hide();
}

void TFCheck::pump() { pacer_.pump(); }

void TFCheck::paintWhenDue() {
  if (pacer_.paintDue()) paintProgress();
}

// Only the labels whose texts changed are painted, in one pass; the grid paints its
// cell itself.
void TFCheck::paintProgress() {
  // Collects the areas of the changed labels, so one repaint covers them together.
  QRegion changed;
  const auto show = [&](QLabel* label, const QString& text) {
    if (text.isEmpty() || text == label->text()) return;
    label->setText(text);
    changed += AreaIn(this, label);
  };
  if (progressChanged_) {
    QLabel* directory = ui_->Label4;
    show(directory, directoryText_.isEmpty()
                        ? QString()
                        : directory->fontMetrics().elidedText(directoryText_, Qt::ElideMiddle,
                                                              directory->width()));
    show(ui_->Label6, sourceTotal_);
    show(ui_->Label12, toCopy_);
    show(ui_->Label8, found_);
    show(ui_->Label10, missing_);
    if (!missing_.isEmpty()) {
      // The colour can change while the number does not: if 0 missing is first reported incomplete
      // and then complete, show sees the same text and skips it. The label's area is therefore
      // added here in any case.
      SetTextColour(ui_->Label10, complete_ ? kGreen : kRed);
      changed += AreaIn(this, ui_->Label10);
    }
    progressChanged_ = false;
  }
  // repaint draws at once, whereas update would wait for the event loop while the check is busy.
  if (!changed.isEmpty()) repaint(changed);
  pacer_.painted();
}
