#include "arkivo/windows/form1.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/process.h"
#include "ui_form1.h"

namespace {

constexpr char kInstanceLockName[] = "arkivo";

// Both stores released; nothing is saved.
void ReleaseStores() {
  Backups.reset();
  Optionen.reset();
}

void ReportUnreadableFile(const std::string& path) {
  ShowInfo("Die Datei\r" + path +
               "\rkann nicht gelesen werden. Arkivo wird beendet, ohne etwas zu speichern.",
           true);
}

void ReportFailedSave(const std::string& what, const std::string& path, int32_t code) {
  ShowInfo(what + " konnten nicht in\r" + path + "\rgespeichert werden (Fehlercode " +
               std::to_string(code) + ").",
           true);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::Form1>()) {
  ui_->setupUi(this);
  // The .ui holds the client size of a window that measures 650 x 429 with its frame.
  setFixedSize(size());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
}

TForm1::~TForm1() = default;

bool TForm1::FormCreate() {
  instanceLock_ = std::make_unique<SingleInstanceLock>(kInstanceLockName);
  if (instanceLock_->alreadyExisted()) {
    ShowInfo("Arkivo wurde bereits gestartet!", true);
    return false;
  }

  Backups = std::make_unique<tBackups>();
  Optionen = std::make_unique<toptionen>();
  // A file that cannot be read ends the start: an empty store saved at the end would
  // overwrite what it holds.
  if (!Optionen->init()) {
    ReleaseStores();
    ReportUnreadableFile(IniFileName());
    return false;
  }
  if (!Backups->LoadBackups()) {
    ReleaseStores();
    ReportUnreadableFile(DataDir() + kDefinitionsFileName);
    return false;
  }
  storesOpen_ = true;
  return true;
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous() && storesOpen_) FormShow();
}

void TForm1::FormShow() {
  int32_t left = 0, top = 0;
  Optionen->GetMainFormPos(left, top);
  if (left != 0) move(left, top);
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TForm1::FormClose() {
  if (!storesOpen_) return;
  storesOpen_ = false;

  // The window has no list of definition names yet, so no definition is shown.
  Optionen->SetLastBackup(std::string());
  Optionen->SetMainFormPos(x(), y());

  const int32_t definitionsSaved = Backups->SaveBackups();
  Backups->FreeBackups();
  Backups.reset();
  if (definitionsSaved != 0)
    ReportFailedSave("Die Sicherungsdefinitionen", DataDir() + kDefinitionsFileName,
                     definitionsSaved);

  const int32_t settingsSaved = Optionen->SaveToFile();
  Optionen.reset();
  if (settingsSaved != 0) ReportFailedSave("Die Einstellungen", IniFileName(), settingsSaved);
}
