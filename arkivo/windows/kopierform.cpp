/*
 * Lets the user start one backup, watch its progress and cancel it. The caller fills the rows, the
 * name, the mode and the cut-off before the dialog is shown, because showing it reads the mode and
 * resets the progress texts. A click on the start button copies the choices into run_, which holds
 * a reference to this dialog and works through its methods for rows, options and reports. Reports
 * are only collected in fields at first; paintProgress brings them to the screen when pacer_ says
 * a paint is due. Bounds and both check boxes come from the settings and return there on closing.
 */
#include "arkivo/windows/kopierform.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStringList>

#include "arkivo/store/optio.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/widgets/qtext.h"
#include "shared/widgets/stringgrid.h"
#include "ui_kopierform.h"

using namespace widgets;
using namespace windows;

namespace {

// Bounds of the dialog while the settings hold none (a fresh settings file).
constexpr int kDesignLeft = 400;
constexpr int kDesignTop = 260;
constexpr int kDesignWidth = 539;
constexpr int kDesignHeight = 367;
constexpr int kMinimumWidth = 400;
// Enough height for the two panels, the grid's header and one row.
constexpr int kMinimumHeight = 57 + 153 + 40;

constexpr int kCountColumn = 2;
constexpr int kCountColumnWidth = 60;
constexpr char kHeaderRow[] = "Zu sichernde Verzeichnisse\rZielverzeichnisse\rAnzahl";

// Margins of the controls that follow the panels' right edges.
constexpr int kRightMargin = 16;
constexpr int kLabelMargin = 8;
constexpr int kLeftMargin = 16;

// "\r" separates lines in the run's texts.
QString LinesToQt(const std::string& text) {
  return ToQString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Positions are relative to the parent, so its width is enough: a control 100 wide in a parent of
// 539 lands at 539 - 16 - 100 = 423.
void MoveToRight(QWidget* control, int parentWidth) {
  control->move(parentWidth - kRightMargin - control->width(), control->y());
}

}  // namespace

TFKopie::TFKopie(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFKopie>()), run_(*this) {
  ui_->setupUi(this);
  setFont(SansFont(11));
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  for (QWidget* panel : {ui_->Panel1, ui_->Panel2, ui_->Panel3}) SetBackground(panel, kPaleYellow);
  for (QWidget* label : {ui_->Label2, ui_->Label4, ui_->Label6}) SetFontSize(label, 11, true);
  SetFontSize(ui_->Label8, 16, true);
  SetFontSize(ui_->RB1, 13, true);
  SetFontSize(ui_->RB2, 13, true);
  SetFontSize(ui_->BitBtn2, 11, true);

  ui_->SG1->setTitleColor(kStripYellow);
  // A scroll area's mouse and resize events arrive at its viewport, so the filter sits there and
  // not on the grid itself.
  ui_->SG1->viewport()->installEventFilter(this);
  ui_->SG1->horizontalHeader()->viewport()->installEventFilter(this);
  ui_->Panel1->installEventFilter(this);
  ui_->Panel2->installEventFilter(this);

  // A switch makes both buttons emit toggled; skipping the one that goes off lets the handler run
  // once.
  connect(ui_->RB1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RB1Click();
  });
  connect(ui_->RB2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RB2Click();
  });
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TFKopie::BitBtn2Click);
  connect(ui_->BitBtn4, &QPushButton::clicked, this, &TFKopie::BitBtn4Click);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, [this] { done(kResultClosed); });
  connect(ui_->BitBtn5, &QPushButton::clicked, this, [this] { done(kResultClosed); });
}

TFKopie::~TFKopie() = default;

// Covers Panel2 completely until switchToRunning hides Panel3 again, so it is needed before each
// further run.
void TFKopie::ShowStartArea() {
  ui_->Panel3->setGeometry(ui_->Panel2->rect());
  ui_->Panel3->show();
}

void TFKopie::ShowDefinitionName(const std::string& name) {
  setWindowTitle(QStringLiteral("Sicherung \"") + ToQString(name) + QStringLiteral("\""));
  ui_->Label2->setText(ToQString(name));
}

// Grid row 0 is the header: 3 directories need 4 grid rows, and rowCount takes the one off again.
void TFKopie::SetRowCount(int rows) { ui_->SG1->setGridRowCount(rows + 1); }

// Columns without a text are emptied and surplus texts ignored: "a\rb" fills columns 0 and 1 and
// clears the count in column 2.
void TFKopie::SetRowText(int row, const std::string& cells) {
  const QStringList texts = ToQString(cells).split(QLatin1Char('\r'));
  for (int column = 0; column < ui_->SG1->columnCount(); ++column)
    ui_->SG1->setCell(column, row, column < texts.size() ? ToStdString(texts[column]) : "");
}

void TFKopie::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example after minimising; they must
  // not reset the mode and the progress texts.
  if (!event->spontaneous()) FormShow();
}

void TFKopie::FormShow() {
  int32_t left = 0, top = 0, width = 0, height = 0;
  Optionen->GetKopFormPos(left, top, width, height);
  if (width > 0 && height > 0) {
    move(left, top);
    resize(width, height);
  } else {
    move(kDesignLeft, kDesignTop);
    resize(kDesignWidth, kDesignHeight);
  }

  SetRowText(0, kHeaderRow);
  QHeaderView* header = ui_->SG1->horizontalHeader();
  header->resizeSection(kCountColumn, kCountColumnWidth);
  // The middle column gets what the other two leave: 500 - 200 - 60 = 240. The lower bound keeps
  // the width from turning negative when column 0 is very wide.
  header->resizeSection(
      1, std::max(header->minimumSectionSize(),
                  ui_->SG1->clientWidth() - header->sectionSize(0) - kCountColumnWidth));

  if (FullBackup)
    ui_->RB1->setChecked(true);
  else
    ui_->RB2->setChecked(true);
  ui_->CheckBox1->setChecked(Optionen->GetCB1());
  ui_->CheckBox2->setChecked(Optionen->GetCheckDirDate());
  // Called explicitly because setChecked emits nothing when the button is already on, while
  // ChangedText may differ from the last show.
  ColourModeButtons();
  ShowFileChoice();
  ui_->Label8->clear();
  ui_->Label7->clear();
  currentFileText_.clear();
  countText_.clear();
  progressChanged_ = false;
}

void TFKopie::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // While hidden the dialog has no place of its own yet; only a shown one is stored.
  if (isVisible()) FormResize();
}

void TFKopie::FormResize() {
  ui_->SG1->FillLastColumn();
  Optionen->SetKopFormPos(x(), y(), width(), height());
}

void TFKopie::SG1MouseUp() { ui_->SG1->FillLastColumn(); }

void TFKopie::PlaceAnchoredControls() {
  // The name and the file choice take the panel's width; a long choice wraps.
  for (QLabel* label : {ui_->Label2, ui_->Label4})
    label->resize(ui_->Panel1->width() - label->x() - kLabelMargin, label->height());

  const int width = ui_->Panel2->width();
  ui_->Panel3->setGeometry(ui_->Panel2->rect());
  MoveToRight(ui_->Label8, width);
  MoveToRight(ui_->BitBtn5, width);
  MoveToRight(ui_->BitBtn1, width);
  ui_->Label7->resize(width - kLeftMargin - kRightMargin, ui_->Label7->height());
}

bool TFKopie::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == ui_->Panel1 || watched == ui_->Panel2) && event->type() == QEvent::Resize) {
    PlaceAnchoredControls();
  } else if (watched == ui_->SG1->viewport() && event->type() == QEvent::Resize) {
    ui_->SG1->FillLastColumn();
  } else if (event->type() == QEvent::MouseButtonRelease &&
             (watched == ui_->SG1->viewport() ||
              watched == ui_->SG1->horizontalHeader()->viewport())) {
    // A release may end the dragging of a column border, after which the last column has to be
    // fitted again.
    SG1MouseUp();
  }
  return QDialog::eventFilter(watched, event);
}

void TFKopie::RB1Click() {
  ColourModeButtons();
  ShowFileChoice();
  FullBackup = ui_->RB1->isChecked();
}

// Both mode buttons do the same.
void TFKopie::RB2Click() { RB1Click(); }

void TFKopie::ColourModeButtons() {
  for (QRadioButton* button : {ui_->RB1, ui_->RB2})
    SetTextColour(button, button->isChecked() ? kGreen : kRed);
}

void TFKopie::ShowFileChoice() {
  ui_->Label4->setText(ui_->RB1->isChecked() ? QStringLiteral("Alle Dateien")
                                             : ToQString(ChangedText));
}

void TFKopie::BitBtn2Click() {
  // Copied at each start, so the mode chosen last before the click counts.
  run_.FullBackup = FullBackup;
  run_.CutOff = CutOff;
  run_.ExcludedExtensions = ExcludedExtensions;
  run_.ExcludedFiles = ExcludedFiles;
  run_.RunBackup();
}

void TFKopie::BitBtn4Click() { run_.Cancel(); }

void TFKopie::FormClose() {
  Optionen->SetKopFormPos(x(), y(), width(), height());
  Optionen->SetCB1(ui_->CheckBox1->isChecked());
  Optionen->SetCheckDirDate(ui_->CheckBox2->isChecked());
}

// The buttons, reject and closeSoThatProgramEnds all end here, so the settings are stored on each
// of these ways, while the dialog still has its place on the screen.
void TFKopie::done(int result) {
  FormClose();
  QDialog::done(result);
}

// Escape and the window's close box arrive here; during a run they are ignored and the dialog
// stays open.
void TFKopie::reject() {
  if (!running_) done(kResultClosed);
}

int TFKopie::rowCount() const { return ui_->SG1->gridRowCount() - 1; }

// Row numbers go to the grid unchanged, so the first directory is row 1 and the last is
// rowCount().
std::string TFKopie::sourceDirectory(int row) const { return ui_->SG1->cell(0, row); }

std::string TFKopie::targetDirectory(int row) const { return ui_->SG1->cell(1, row); }

void TFKopie::setResultCell(int row, const std::string& text) {
  // Keyed by row: if row 3 reports "10" and then "20" before a paint, only "20" is drawn.
  resultTexts_[row] = text;
  paintWhenDue();
}

void TFKopie::setCurrentFileText(const std::string& text) {
  currentFileText_ = ToQString(text);
  progressChanged_ = true;
  paintWhenDue();
}

void TFKopie::setCountText(const std::string& text) {
  countText_ = LinesToQt(text);
  progressChanged_ = true;
  paintWhenDue();
}

void TFKopie::switchToRunning() {
  running_ = true;
  ui_->Panel3->hide();
  ui_->Animate1->show();
  ui_->Animate1->play();
  ui_->BitBtn5->setEnabled(false);
  ui_->BitBtn4->setEnabled(true);
  ui_->Label7->show();
  // Paints at once instead of waiting for the event loop, so the new state is visible before the
  // work goes on.
  repaint();
}

void TFKopie::switchToFinished() {
  // Paints whether due or not; otherwise the last counts could stay in the fields and never
  // appear.
  paintProgress();
  running_ = false;
  ui_->Label7->hide();
  ui_->Animate1->stop();
  ui_->Animate1->hide();
  ui_->BitBtn5->setEnabled(true);
  ui_->BitBtn4->setEnabled(false);
  // Must follow setEnabled, since a disabled button cannot take the focus.
  ui_->BitBtn5->setFocus();
}

void TFKopie::pump() { pacer_.pump(); }

bool TFKopie::checkDirDate() const { return ui_->CheckBox2->isChecked(); }

bool TFKopie::quitOptionOn() const { return ui_->CheckBox1->isChecked(); }

// Changes the check box only; the settings learn of it in FormClose.
void TFKopie::switchOffQuitOption() { ui_->CheckBox1->setChecked(false); }

void TFKopie::closeSoThatProgramEnds() { done(kResultEndProgram); }

std::string TFKopie::definitionName() const { return ToStdString(ui_->Label2->text()); }

void TFKopie::paintWhenDue() {
  if (pacer_.paintDue()) paintProgress();
}

// Only what changed is painted, in one pass.
void TFKopie::paintProgress() {
  QRegion changed;
  if (progressChanged_) {
    QLabel* label = ui_->Label7;
    // Shortened in the middle, so the beginning of the path and the file name stay readable; the
    // tooltip holds the whole text.
    label->setText(
        label->fontMetrics().elidedText(currentFileText_, Qt::ElideMiddle, label->width()));
    label->setToolTip(currentFileText_);
    ui_->Label8->setText(countText_);
    changed += AreaIn(this, label);
    changed += AreaIn(this, ui_->Label8);
    progressChanged_ = false;
  }
  StringGrid* grid = ui_->SG1;
  for (const auto& [row, text] : resultTexts_) {
    grid->setCell(kCountColumn, row, text);
    changed += AreaIn(this, grid->viewport(), grid->cellRect(kCountColumn, row));
  }
  resultTexts_.clear();
  if (!changed.isEmpty()) repaint(changed);
  pacer_.painted();
}
