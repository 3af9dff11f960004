#include "arkivo/windows/kopierform.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStringList>

#include "arkivo/store/optio.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/widgets/qtext.h"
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

constexpr int kCountColumnWidth = 60;
constexpr char kHeaderRow[] = "Zu sichernde Verzeichnisse\rZielverzeichnisse\rAnzahl";

}  // namespace

TFKopie::TFKopie(QWidget* parent)
    : QDialog(parent),
      ui_(MadeControls<Ui::TFKopie>(this)),
      run_(*this),
      progress_({ui_->Panel1, ui_->Label2, ui_->Label4, ui_->SG1, ui_->Panel2, ui_->Panel3,
                 ui_->Animate1, ui_->Label7, ui_->Label8, ui_->BitBtn4, ui_->BitBtn5,
                 ui_->BitBtn1}) {
  setFont(SansFont(11));
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  for (QWidget* panel : {ui_->Panel1, ui_->Panel2, ui_->Panel3}) SetBackground(panel, kPaleYellow);
  for (QWidget* label : {ui_->Label2, ui_->Label4, ui_->Label6}) SetFontSize(label, 11, true);
  SetFontSize(ui_->Label8, 16, true);
  SetFontSize(ui_->RB1, 13, true);
  SetFontSize(ui_->RB2, 13, true);
  SetFontSize(ui_->BitBtn2, 11, true);

  ui_->SG1->setTitleColor(kStripYellow);
  ui_->SG1->viewport()->installEventFilter(this);
  ui_->SG1->horizontalHeader()->viewport()->installEventFilter(this);
  ui_->Panel1->installEventFilter(this);
  ui_->Panel2->installEventFilter(this);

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

void TFKopie::ShowStartArea() { progress_.showStartArea(); }

void TFKopie::ShowDefinitionName(const std::string& name) {
  setWindowTitle(QStringLiteral("Sicherung \"") + ToQString(name) + QStringLiteral("\""));
  ui_->Label2->setText(ToQString(name));
}

void TFKopie::SetRowCount(int rows) { ui_->SG1->setGridRowCount(rows + 1); }

void TFKopie::SetRowText(int row, const std::string& cells) {
  const QStringList texts = ToQString(cells).split(QLatin1Char('\r'));
  for (int column = 0; column < ui_->SG1->columnCount(); ++column)
    ui_->SG1->setCell(column, row, column < texts.size() ? ToStdString(texts[column]) : "");
}

void TFKopie::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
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
  header->resizeSection(2, kCountColumnWidth);
  header->resizeSection(
      1, std::max(header->minimumSectionSize(),
                  ui_->SG1->clientWidth() - header->sectionSize(0) - kCountColumnWidth));

  if (FullBackup)
    ui_->RB1->setChecked(true);
  else
    ui_->RB2->setChecked(true);
  ui_->CheckBox1->setChecked(Optionen->GetCB1());
  ui_->CheckBox2->setChecked(Optionen->GetCheckDirDate());
  ColourModeButtons();
  ShowFileChoice();
  progress_.clear();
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

bool TFKopie::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == ui_->Panel1 || watched == ui_->Panel2) && event->type() == QEvent::Resize) {
    progress_.placeAnchoredControls();
  } else if (watched == ui_->SG1->viewport() && event->type() == QEvent::Resize) {
    ui_->SG1->FillLastColumn();
  } else if (event->type() == QEvent::MouseButtonRelease &&
             (watched == ui_->SG1->viewport() ||
              watched == ui_->SG1->horizontalHeader()->viewport())) {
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

void TFKopie::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TFKopie::reject() {
  if (!progress_.running()) done(kResultClosed);
}

int TFKopie::rowCount() const { return ui_->SG1->gridRowCount() - 1; }

std::string TFKopie::sourceDirectory(int row) const { return ui_->SG1->cell(0, row); }

std::string TFKopie::targetDirectory(int row) const { return ui_->SG1->cell(1, row); }

void TFKopie::setResultCell(int row, const std::string& text) {
  progress_.setResultCell(row, text);
}

void TFKopie::setCurrentFileText(const std::string& text) { progress_.setCurrentFileText(text); }

void TFKopie::setCountText(const std::string& text) { progress_.setCountText(text); }

void TFKopie::switchToRunning() { progress_.switchToRunning(); }

void TFKopie::switchToFinished() { progress_.switchToFinished(); }

void TFKopie::pump() { progress_.pump(); }

bool TFKopie::checkDirDate() const { return ui_->CheckBox2->isChecked(); }

bool TFKopie::quitOptionOn() const { return ui_->CheckBox1->isChecked(); }

void TFKopie::switchOffQuitOption() { ui_->CheckBox1->setChecked(false); }

void TFKopie::closeSoThatProgramEnds() { done(kResultEndProgram); }

std::string TFKopie::definitionName() const { return ToStdString(ui_->Label2->text()); }
