#include "arkivo/windows/form1.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "arkivo/desktop/schedule.h"
#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/checkstart.h"
#include "arkivo/engine/runstart.h"
#include "arkivo/store/backups.h"
#include "arkivo/store/definitionfiles.h"
#include "arkivo/store/failedruns.h"
#include "arkivo/store/optio.h"
#include "arkivo/store/session.h"
#include "arkivo/store/synchronisations.h"
#include "arkivo/windows/aboutform.h"
#include "arkivo/windows/checkform.h"
#include "arkivo/windows/kopierform.h"
#include "arkivo/windows/neuform.h"
#include "arkivo/windows/neusynform.h"
#include "arkivo/windows/openings.h"
#include "arkivo/windows/restform.h"
#include "arkivo/windows/restoredialog.h"
#include "arkivo/windows/scheduledialog.h"
#include "arkivo/windows/syncrundialog.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"
#include "shared/widgets/qtext.h"
#include "ui_form1.h"

using namespace engine;
using namespace shared;
using namespace store;
using namespace widgets;
using namespace windows;

namespace {

const QColor kMemoGrey(230, 230, 230);
const QColor kCheckYellow(241, 238, 107);

// The source directories of the definition CurrentBackup; nullopt (the user told which
// file) when one of its list files cannot be read.
std::optional<std::vector<std::string>> ReadShownDefinition() {
  ListFileRead read = ReadWholeDefinition(CurrentBackup);
  if (read.failure) ShowInfo(*read.failure, true);
  return std::move(read.lines);
}

}  // namespace

TForm1::Dialogs TForm1::CreateDialogs() {
  auto* rest = new TFRest;
  return {new TFNeu,         new TFCheck(rest), new TFKopie,       rest, new TFSynNeu, new Tabout,
          new SyncRunDialog, new RestoreDialog, new ScheduleDialog};
}

TForm1::TForm1(const Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::Form1>()),
      FNeu(dialogs.neu),
      FCheck(dialogs.check),
      FKopie(dialogs.kopie),
      FSynNeu(dialogs.synNeu),
      about(dialogs.about),
      FSyncRun(dialogs.syncRun),
      FRestore(dialogs.restore),
      FSchedule(dialogs.schedule) {
  ui_->setupUi(this);
  // The .ui holds the client size of a window that measures 650 x 429 with its frame.
  setFixedSize(size());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  setFont(SansFont(11));
  SetBackground(ui_->NavigationStrip, kStripYellow);
  SetBackground(ui_->BackupPanel, kPaleYellow);
  // The details frame covers the hint Label11 that lies under it.
  SetBackground(ui_->GroupBox1, kPaleYellow);
  SetBackground(ui_->Panel4, kCheckYellow);
  SetBackground(ui_->Panel6, kGoldYellow);
  for (QWidget* bar : {ui_->Panel1, ui_->Panel5, ui_->Panel7}) SetBackground(bar, kNavy);
  for (QWidget* button : {ui_->BitBtn9, ui_->BitBtn10, ui_->BitBtn11, ui_->BitBtn12, ui_->Button1})
    SetFontSize(button, 13, true);
  // Arial rather than the desktop's wider sans face, so the long captions fit.
  for (QWidget* navigation : {ui_->BitBtn9, ui_->BitBtn10, ui_->BitBtn11, ui_->BitBtn12})
    navigation->setFont(ArialFont(13, true));
  for (QWidget* button : {ui_->BitBtn1, ui_->BitBtn7}) SetFontSize(button, 16, true);
  for (QWidget* button : {ui_->BitBtn2, ui_->BitBtn5, ui_->BitBtn13, ui_->BitBtn8})
    button->setFont(ArialFont(11, true));
  for (QWidget* title : {ui_->Label1, ui_->Label13, ui_->Label17}) {
    title->setFont(ArialBlackFont(13));
    SetTextColour(title, kNavy);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{ui_->CB1, ui_->CB2, ui_->CB3,
                                                          ui_->RadioButton1, ui_->RadioButton2}) {
    SetFontSize(control, 11, true);
    SetTextColour(control, kNavy);
  }
  // The lists of names show the longest name whole.
  FitCharacters(ui_->CB1, static_cast<int>(kShortFieldCapacity));
  for (QComboBox* synchronisations : {ui_->CB2, ui_->CB3})
    FitCharacters(synchronisations, static_cast<int>(kMaxSyncNameLength));
  for (QWidget* control :
       std::initializer_list<QWidget*>{ui_->LB1, ui_->Edit1, ui_->Edit2, ui_->Edit3})
    SetFontSize(control, 11, true);
  for (QPlainTextEdit* memo :
       {ui_->Memo1, ui_->Memo2, ui_->Memo3, ui_->Memo4, ui_->Memo8, ui_->Memo5, ui_->Memo7}) {
    memo->setFont(ArialFont(memo == ui_->Memo7 ? 9 : 11));
    QPalette memoColours = memo->palette();
    memoColours.setColor(QPalette::Base, kMemoGrey);
    memo->setPalette(memoColours);
  }
  ui_->Label8->setFont(SerifFont(8));
  SetTextColour(ui_->Label8, kNavy);
  ui_->Label8->installEventFilter(this);
  // The synchronisation panel's grid: an empty title row and four empty rows.
  ui_->SG1->setGridRowCount(5);
  ui_->SG1->setCurrentCell(-1, -1);
  for (int column = 0; column < ui_->SG1->columnCount(); ++column) ui_->SG1->setCell(column, 0, "");
  SetFontSize(ui_->Label11, 13, false);
  // As on the original desktop, Enter presses the focused button.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);

  connect(ui_->BitBtn9, &QPushButton::clicked, this, &TForm1::BitBtn9Click);
  connect(ui_->BitBtn12, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(ui_->BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(ui_->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ui_->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(ui_->ScheduleButton, &QPushButton::clicked, this, &TForm1::ScheduleButtonClick);
  connect(ui_->CB1, &QComboBox::activated, this, &TForm1::CB1Change);
  ui_->CB1->installEventFilter(this);
  connect(ui_->BitBtn10, &QPushButton::clicked, this, &TForm1::Label23Click);
  connect(ui_->BitBtn11, &QPushButton::clicked, this, &TForm1::Label16Click);
  connect(ui_->CB2, &QComboBox::activated, this, &TForm1::CB2Change);
  ui_->CB2->installEventFilter(this);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(ui_->BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
  connect(ui_->BitBtn13, &QPushButton::clicked, this, &TForm1::BitBtn13Click);
  connect(ui_->BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(ui_->BitBtn7, &QPushButton::clicked, this, &TForm1::BitBtn7Click);
  connect(ui_->BitBtn8, &QPushButton::clicked, this, &TForm1::BitBtn8Click);
  connect(ui_->CB3, &QComboBox::activated, this, &TForm1::CB3Change);
  connect(ui_->SyncEditButton, &QPushButton::clicked, this, &TForm1::SyncEditButtonClick);
  connect(ui_->BitBtn6, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  // Selecting a radio button from the program runs its handler too, when it was not
  // selected before.
  connect(ui_->RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButton1Click();
  });
  connect(ui_->RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButton2Click();
  });
  RadioButton1Click();
  // After the window's own controls, so that a search by name meets those first.
  for (QDialog* dialog : std::initializer_list<QDialog*>{
           dialogs.neu, dialogs.check, dialogs.kopie, dialogs.rest, dialogs.synNeu, dialogs.about,
           dialogs.syncRun, dialogs.restore, dialogs.schedule}) {
    dialog->setParent(this, dialog->windowFlags());
    // The about box keeps the focus in its holder itself.
    if (dialog != dialogs.about) StartOpeningsAlike(dialog);
  }
}

TForm1::~TForm1() = default;

bool TForm1::FormCreate() {
  if (const std::optional<std::string> refusal = OpenStores()) {
    ShowInfo(*refusal, true);
    return false;
  }
  storesOpen_ = true;
  ui_->Memo7->setPlainText(QStringLiteral(
      "Abgleich der Verzeichnisse samt Unterverzeichnissen: Fehlendes wird ergänzt, Älteres "
      "durch Neueres ersetzt. Gelöscht wird nichts: Gelöschtes kommt von der anderen Seite "
      "zurück."));
  if (const std::optional<std::string>& failure = Synchronisations->LoadFailure())
    ShowInfo(*failure, true);
  ShowSynchronisation(-1);
  BitBtn9Click();
  return true;
}

void TForm1::setVisible(bool visible) {
  // Like the toolkit's show event, FormShow runs before the window appears; at the
  // first show also before the window exists, so that its place is its frame's.
  if (visible && !isVisible() && storesOpen_) FormShow();
  // Hidden while the check dialog is in use, the window comes back where the user left
  // it: the place it has is asked for, or a window manager would place it anew. (A move()
  // to the place it has asks for nothing.)
  if (!visible && isVisible() && windowHandle())
    windowHandle()->setPosition(windowHandle()->position());
  QWidget::setVisible(visible);
}

void TForm1::FormShow() {
  if (!shownBefore_) {
    // Done however the first show ends: a later show (after the check dialog) must not
    // go back to the definition of the start.
    shownBefore_ = true;
    // The frame's place, as FormClose stores it (x(), y()). A window not yet made is
    // moved by its frame (a made one before the window manager has framed it would be
    // moved by its client area and creep by the frame's height at every start). After
    // the check dialog the window stays where it was.
    int32_t left = 0, top = 0;
    Optionen->GetMainFormPos(left, top);
    if (left != 0) move(left, top);
    SetNames(ui_->CB1);
    std::string lastBackup;
    if (ui_->CB1->count() == 0) {
      ui_->GroupBox1->hide();
    } else if (Optionen->GetLastBackup(lastBackup)) {
      const int32_t shown = Backups->IndexOfName(lastBackup);
      if (shown >= 0) {
        CurrentBackup = shown;
        if (ShowBackup()) rememberedIndex_ = ui_->CB1->currentIndex();
      }
    }
    // Once the window is on the screen.
    QTimer::singleShot(0, this, &TForm1::ShowFailedRuns);
  }
  UpdateLogButton();
}

void TForm1::ShowFailedRuns() {
  std::vector<FailedRun> runs;
  if (const int code = TakeFailedRuns(runs)) ShowInfo(UnreadableFailedRunsText(code), true);
  for (const FailedRun& run : runs) {
    if (run.log.empty())
      ShowInfo(FailedRunText(run), true);
    else if (AskYesNo(FailedRunText(run)))
      OpenInTextEditor(run.log);
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TForm1::FormClose() {
  if (!storesOpen_) return;
  storesOpen_ = false;

  for (const std::string& failure : CloseStores(ToStdString(ui_->CB1->currentText()), x(), y()))
    ShowInfo(failure, true);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && ui_->BitBtn1->isEnabled() && ui_->BitBtn1->isVisible()) {
    ui_->BitBtn1->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Only a focus that comes from elsewhere in the window enters the list, not its
  // own drop-down closing nor the window becoming active again.
  if ((watched == ui_->CB1 || watched == ui_->CB2) && event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      if (watched == ui_->CB1)
        CB1Enter();
      else
        CB2Enter();
    }
  } else if (watched == ui_->Label8 && event->type() == QEvent::MouseButtonRelease &&
             ui_->Label8->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    Label8Click();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::SetNames(QComboBox* names) {
  names->clear();
  const std::string joined = Backups->GetNames();
  if (!joined.empty()) names->addItems(ToQString(joined).split(QLatin1Char('\r')));
  names->setCurrentIndex(-1);
}

void TForm1::UpdateLogButton() {
  ui_->Button3->setEnabled(!TrimText(ToStdString(ui_->CB1->currentText())).empty());
}

bool TForm1::ShowBackup() {
  tBackup backup;
  if (Backups->GetBackup(CurrentBackup, backup)) {
    const std::optional<std::vector<std::string>> directories = ReadShownDefinition();
    shownWhole_ = directories.has_value();
    ui_->Edit1->setText(ToQString(backup.Target));
    ui_->LB1->clear();
    for (const std::string& directory : directories.value_or(std::vector<std::string>()))
      ui_->LB1->addItem(ToQString(directory));
    SetNames(ui_->CB1);
    ui_->CB1->setCurrentIndex(CurrentBackup);
    ShowSchedule();
    if (!shownWhole_) {
      // Nothing of the definition shown before stays, and without its rows this one
      // cannot be started.
      ui_->Edit2->clear();
      ui_->Edit3->clear();
      ui_->BitBtn1->setEnabled(false);
      UpdateLogButton();
      return false;
    }
    // A definition never backed up gets the earliest cut-off (see BackupCutOff).
    FKopie->CutOff = BackupCutOff(backup.LastDate, backup.LastTime);
    if (backup.LastDate == 0.0) {
      ui_->Edit2->clear();
      ui_->Edit3->clear();
      ui_->RadioButton2->setEnabled(false);
      ui_->RadioButton1->setChecked(true);
    } else {
      ui_->Edit2->setText(ToQString(DateText(4, backup.LastDate)));
      ui_->Edit3->setText(ToQString(InsertTimeColon(TimeText(backup.LastTime))));
      ui_->RadioButton2->setEnabled(true);
      ui_->RadioButton2->setChecked(true);
    }
    ui_->BitBtn1->setEnabled(true);
    // Not while another panel covers it: the keys would go to a hidden button.
    if (ui_->BitBtn1->isVisibleTo(this)) ui_->BitBtn1->setFocus();
    ui_->BitBtn2->setEnabled(true);
    // Each description becomes one paragraph that wraps at the field's width.
    for (QPlainTextEdit* memo : {ui_->Memo2, ui_->Memo3, ui_->Memo4, ui_->Memo8})
      memo->setPlainText(memo->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
  }
  UpdateLogButton();
  return true;
}

void TForm1::ShowPanel(QWidget* panel) {
  for (QWidget* each : {ui_->BackupPanel, ui_->Panel4, ui_->Panel6})
    each->setVisible(each == panel);
}

// The keys go to the shown panel rather than to its navigation button, where Enter
// would switch again. A list of names it focuses is entered (CB1Enter, CB2Enter).
void TForm1::FocusShownPanel(QWidget* first) { first->setFocus(Qt::OtherFocusReason); }

void TForm1::BitBtn9Click() {
  ShowPanel(ui_->BackupPanel);
  // Without a choice of its own the list keeps the definition shown.
  if (rememberedIndex_ >= 0) ui_->CB1->setCurrentIndex(rememberedIndex_);
  if (ui_->CB1->currentIndex() >= 0) {
    CurrentBackup = ui_->CB1->currentIndex();
    ShowBackup();
  }
  // "&Start" as ShowBackup gives it the focus, or the list when there is nothing to start.
  FocusShownPanel(ui_->BitBtn1->isEnabled() ? static_cast<QWidget*>(ui_->BitBtn1) : ui_->CB1);
}

void TForm1::CB1Enter() {
  CurrentBackup = ui_->CB1->currentIndex();
  SetNames(ui_->CB1);
  ui_->CB1->setCurrentIndex(CurrentBackup);
}

void TForm1::CB1Change() {
  if (ui_->CB1->currentIndex() >= 0) {
    CurrentBackup = ui_->CB1->currentIndex();
    if (!ShowBackup()) return;
  }
  rememberedIndex_ = ui_->CB1->currentIndex();
}

void TForm1::RadioButton1Click() {
  ui_->Memo1->setPlainText(
      QStringLiteral("Alle Dateien in den zu sichernden Verzeichnissen werden kopiert."));
  ui_->Edit2->setEnabled(false);
  ui_->Edit3->setEnabled(false);
}

void TForm1::RadioButton2Click() {
  ui_->Memo1->setPlainText(QStringLiteral(
      "Alle Dateien in den zu sichernden Verzeichnissen, die nach dem angegebenen Datum und "
      "Zeitpunkt geändert oder erstellt wurden, werden kopiert."));
  ui_->Edit2->setEnabled(true);
  ui_->Edit3->setEnabled(true);
}

void TForm1::Button1Click() {
  FNeu->setWindowTitle(QStringLiteral("Neue Datensicherung definieren"));
  FNeu->SetDatePick(Date());
  FNeu->SetTimePick(Time());
  FNeu->SetDeleteButtonVisible(false);
  if (FNeu->NewDefinition()) {
    ui_->GroupBox1->show();
    ShowBackup();
  }
}

void TForm1::Button2Click() {
  if (TrimText(ToStdString(ui_->CB1->currentText())).empty()) {
    ShowInfo("Es ist keine Sicherung ausgewählt.", true);
    return;
  }
  // Its directory list could not be read: read it again rather than save an empty one.
  if (!shownWhole_ && !ShowBackup()) return;
  FNeu->setWindowTitle(QStringLiteral("Datensicherung bearbeiten"));
  FNeu->SetDeleteButtonVisible(true);

  FNeu->SetDirectoryList(SourceDirectories());
  // A list whose file is missing keeps what the dialog holds.
  const ListFileRead extensions = ReadDefinitionList(CurrentBackup, ListKind::kExtensions);
  const ListFileRead exclusions = ReadDefinitionList(CurrentBackup, ListKind::kExclusions);
  for (const ListFileRead* read : {&extensions, &exclusions}) {
    if (read->failure) {
      ShowInfo(*read->failure, true);
      return;
    }
  }
  if (extensions.lines) FNeu->SetExtensionList(*extensions.lines);
  if (exclusions.lines) FNeu->SetExclusionList(*exclusions.lines);
  FNeu->SetName(ToStdString(ui_->CB1->currentText()));
  FNeu->SetTarget(ToStdString(ui_->Edit1->text()));
  FNeu->SetDatePick(ui_->Edit2->text().isEmpty() ? Date()
                                                 : ParseDate(ToStdString(ui_->Edit2->text())));
  FNeu->SetTimePick(ui_->Edit3->text().isEmpty() ? Time()
                                                 : ParseTime(ToStdString(ui_->Edit3->text())));

  const std::string before = ToStdString(ui_->CB1->currentText());
  const int32_t edited = FNeu->EditDefinition();
  switch (edited) {
    case TFNeu::kEditChanged:
      FollowSchedule(before, edited);
      ShowBackup();
      break;
    case TFNeu::kEditDeleted:
      FollowSchedule(before, edited);
      ClearDetails();
      if (Backups->Count() == 0) ui_->GroupBox1->hide();
      break;
    default:
      break;
  }
}

void TForm1::FollowSchedule(const std::string& before, int32_t edited) {
  tBackup after;
  std::optional<std::string> failure;
  if (edited == TFNeu::kEditDeleted)
    failure = desktop::EndSchedule(desktop::CurrentUserManager(), before);
  else if (Backups->GetBackup(CurrentBackup, after) && after.Name != before)
    failure = desktop::MoveSchedule(desktop::CurrentUserManager(), before, after.Name);
  if (failure) ShowInfo(*failure, true);
}

void TForm1::ShowSchedule() {
  const desktop::Schedule schedule =
      desktop::ReadSchedule(desktop::CurrentUserManager(), ToStdString(ui_->CB1->currentText()));
  ui_->ScheduleLabel->setText(ToQString(desktop::SchedulePanelText(schedule)));
  ui_->ScheduleLabel->setToolTip(ToQString(desktop::ScheduleStatusText(schedule)));
  ui_->ScheduleButton->setEnabled(true);
}

void TForm1::ScheduleButtonClick() {
  if (TrimText(ToStdString(ui_->CB1->currentText())).empty()) {
    ShowInfo("Es ist keine Sicherung ausgewählt.", true);
    return;
  }
  FSchedule->EditSchedule(ToStdString(ui_->CB1->currentText()));
  ShowSchedule();
}

// After a deletion: no entry selected in either list of names (both refreshed, so the
// deleted one is not offered and no remembered choice points at another definition),
// no details, nothing to start or check.
void TForm1::ClearDetails() {
  SetNames(ui_->CB1);
  rememberedIndex_ = -1;
  SetNames(ui_->CB2);
  rememberedCheckIndex_ = -1;
  ui_->BitBtn2->setEnabled(false);
  ui_->LB1->clear();
  ui_->Edit1->clear();
  ui_->Edit2->clear();
  ui_->Edit3->clear();
  ui_->BitBtn1->setEnabled(false);
  ui_->Button3->setEnabled(false);
  ui_->ScheduleButton->setEnabled(false);
  ui_->ScheduleLabel->clear();
}

void TForm1::Button3Click() {
  const std::optional<std::string> found = ExistingLogFile(CurrentBackup);
  if (!found) {
    ShowInfo("Es wurde keine Protokolldatei gefunden.", false);
    return;
  }
  OpenInTextEditor(*found);
}

void TForm1::BitBtn1Click() {
  const RunStart start =
      PrepareRun(CurrentBackup, ToStdString(ui_->Edit1->text()), SourceDirectories(),
                 ToStdString(ui_->Edit2->text()), ToStdString(ui_->Edit3->text()),
                 ui_->RadioButton1->isChecked());
  if (start.Failure) {
    ShowInfo(*start.Failure, true);
    return;
  }
  FKopie->ShowStartArea();
  FKopie->ShowDefinitionName(ToStdString(ui_->CB1->currentText()));
  FKopie->FullBackup = start.FullBackup;
  FKopie->ChangedText = start.ChangedText;
  FKopie->ExcludedExtensions = start.ExcludedExtensions;
  FKopie->ExcludedFiles = start.ExcludedFiles;
  // The grid holds exactly this definition's rows, also when it has none.
  FKopie->SetRowCount(static_cast<int>(start.Rows.size()));
  for (size_t i = 0; i < start.Rows.size(); ++i)
    FKopie->SetRowText(static_cast<int>(i) + 1, start.Rows[i]);

  if (FKopie->exec() == TFKopie::kResultEndProgram)
    close();
  else
    ShowBackup();
}

void TForm1::BitBtn3Click() { close(); }

void TForm1::Label23Click() {
  ShowPanel(ui_->Panel4);
  // Entered first: the entry emptied its selection, which is restored here.
  FocusShownPanel(ui_->CB2);
  ui_->CB2->setCurrentIndex(rememberedCheckIndex_);
  if (ui_->CB2->currentIndex() < 0) return;
  CurrentBackup = ui_->CB2->currentIndex();
  if (!ShowBackup()) ui_->CB2->setCurrentIndex(-1);
}

void TForm1::Label16Click() {
  ShowPanel(ui_->Panel6);
  FocusShownPanel(ui_->CB3);
}

void TForm1::Label8Click() { about->exec(); }

// The selection is not restored: a definition must be picked again.
void TForm1::CB2Enter() { SetNames(ui_->CB2); }

void TForm1::CB2Change() {
  const int index = ui_->CB2->currentIndex();
  if (index < 0) return;
  ui_->CB1->setCurrentIndex(index);
  CurrentBackup = index;
  rememberedCheckIndex_ = index;
  // A definition not shown whole is not checked: the rows would not be its own.
  if (!ShowBackup()) ui_->CB2->setCurrentIndex(-1);
}

void TForm1::BitBtn2Click() { StartCheck(false); }

void TForm1::BitBtn5Click() { StartCheck(true); }

void TForm1::BitBtn13Click() { StartRestore(); }

std::vector<std::string> TForm1::SourceDirectories() const {
  std::vector<std::string> directories;
  for (int i = 0; i < ui_->LB1->count(); ++i)
    directories.push_back(ToStdString(ui_->LB1->item(i)->text()));
  return directories;
}

std::optional<CheckStart> TForm1::CheckPanelStart() {
  const std::string name = ToStdString(ui_->CB2->currentText());
  if (TrimText(name).empty()) {
    ShowInfo("Keine Sicherung ausgewählt.", false);
    return std::nullopt;
  }
  // Exactly the definition CB2 names, read whole now: the rows, the exclusions and the
  // count file all belong to it.
  CurrentBackup = ui_->CB2->currentIndex();
  if (!ShowBackup()) {
    ui_->CB2->setCurrentIndex(-1);
    return std::nullopt;
  }
  CheckStart start =
      PrepareCheck(CurrentBackup, ToStdString(ui_->Edit1->text()), SourceDirectories());
  if (start.Failure) {
    ShowInfo(*start.Failure, true);
    return std::nullopt;
  }
  return start;
}

void TForm1::StartCheck(bool complete) {
  const std::optional<CheckStart> picked = CheckPanelStart();
  if (!picked) return;
  const CheckStart& start = *picked;
  const std::string name = ToStdString(ui_->CB2->currentText());
  constexpr int kOffset = 30;
  FCheck->move(x() + kOffset, y() + kOffset);
  FCheck->ShowDefinitionName(name);
  FCheck->ExcludedExtensions = start.ExcludedExtensions;
  FCheck->ExcludedFiles = start.ExcludedFiles;
  FCheck->SetRowCount(static_cast<int>(start.Rows.size()));
  for (size_t i = 0; i < start.Rows.size(); ++i)
    FCheck->SetRowText(static_cast<int>(i) + 1, start.Rows[i]);
  // The check dialog shows the window again when it closes.
  hide();
  if (complete)
    FCheck->CheckAndComplete();
  else
    FCheck->exec();
}

void TForm1::StartRestore() {
  const std::optional<CheckStart> start = CheckPanelStart();
  if (!start) return;
  constexpr int kOffset = 30;
  FRestore->move(x() + kOffset, y() + kOffset);
  FRestore->Prepare(ToStdString(ui_->CB2->currentText()), ToStdString(ui_->Edit1->text()), *start);
  FRestore->exec();
}

void TForm1::ShowSynchronisation(int shown) {
  ui_->CB3->clear();
  for (const std::string& name : Synchronisations->Names()) ui_->CB3->addItem(ToQString(name));
  ui_->CB3->setCurrentIndex(shown);
  CB3Change();
}

// Picking a synchronisation shows its pairs; none shown leaves the rows empty.
void TForm1::CB3Change() {
  const int shown = ui_->CB3->currentIndex();
  std::vector<store::SyncPair> pairs;
  if (shown >= 0) pairs = Synchronisations->Get(static_cast<size_t>(shown)).pairs;
  for (int row = 1; row < ui_->SG1->gridRowCount(); ++row) {
    const size_t at = static_cast<size_t>(row - 1);
    ui_->SG1->setCell(0, row, at < pairs.size() ? pairs[at].first : std::string());
    ui_->SG1->setCell(1, row, at < pairs.size() ? pairs[at].second : std::string());
  }
}

bool TForm1::SynchronisationsUsable() {
  const std::optional<std::string>& failure = Synchronisations->LoadFailure();
  if (failure) ShowInfo(*failure, true);
  return !failure;
}

void TForm1::BitBtn7Click() {
  if (!SynchronisationsUsable()) return;
  FSynNeu->setWindowTitle(QStringLiteral("Neue Synchronisation"));
  FSynNeu->SetDeleteButtonVisible(false);
  if (const std::optional<size_t> added = FSynNeu->NewSynchronisation())
    ShowSynchronisation(static_cast<int>(*added));
}

void TForm1::SyncEditButtonClick() {
  const int shown = ui_->CB3->currentIndex();
  if (shown < 0) {
    ShowInfo("Es ist keine Synchronisation ausgewählt.", true);
    return;
  }
  if (!SynchronisationsUsable()) return;
  FSynNeu->setWindowTitle(QStringLiteral("Synchronisation bearbeiten"));
  FSynNeu->SetDeleteButtonVisible(true);
  switch (FSynNeu->EditSynchronisation(static_cast<size_t>(shown))) {
    case TFSynNeu::kEditChanged:
      ShowSynchronisation(shown);
      break;
    case TFSynNeu::kEditDeleted:
      ShowSynchronisation(-1);
      break;
    default:
      break;
  }
}

void TForm1::BitBtn8Click() { StartSync(); }

void TForm1::StartSync() {
  const int shown = ui_->CB3->currentIndex();
  if (shown < 0) {
    ShowInfo("Keine Synchronisation ausgewählt.", false);
    return;
  }
  constexpr int kOffset = 30;
  FSyncRun->move(x() + kOffset, y() + kOffset);
  FSyncRun->ShowSynchronisation(static_cast<size_t>(shown));
  FSyncRun->exec();
}
