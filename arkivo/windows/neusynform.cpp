#include "arkivo/windows/neusynform.h"

#include "arkivo/engine/syncpair.h"
#include "arkivo/windows/folderpicture.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/errorbox.h"
#include "shared/textutil.h"
#include "shared/widgets/filedialogs.h"
#include "shared/widgets/qtext.h"
#include "ui_neusynform.h"

using namespace engine;
using namespace shared;
using namespace widgets;
using namespace windows;

namespace {

constexpr int kDesignLeft = 294;
constexpr int kDesignTop = 179;
constexpr int kButtonBarHeight = 41;
constexpr int kGridRows = 5;  // the title row and four rows of pairs

}  // namespace

TFSynNeu::TFSynNeu(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TFSynNeu>()) {
  ui_->setupUi(this);
  setFont(SansFont(11));
  SetBackground(ui_->Panel1, kPaleYellow);
  SetBackground(ui_->Panel2, kStripYellow);
  for (QLabel* caption : {ui_->Label1, ui_->Label3}) {
    caption->setFont(ArialFont(13, true));
    SetTextColour(caption, kNavy);
  }
  for (QPushButton* folderButton : {ui_->BitBtn2, ui_->BitBtn3}) {
    folderButton->setIcon(FolderPicture());
    folderButton->setAutoDefault(false);
  }
  ui_->SG1->setGridRowCount(kGridRows);
  ui_->SG1->setCurrentCell(-1, -1);
  for (int column = 0; column < ui_->SG1->columnCount(); ++column) ui_->SG1->setCell(column, 0, "");
  move(kDesignLeft, kDesignTop);

  connect(ui_->OKBtn, &QPushButton::clicked, this, &TFSynNeu::OKBtnClick);
  connect(ui_->CancelBtn, &QPushButton::clicked, this, &TFSynNeu::CancelBtnClick);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TFSynNeu::BitBtn2Click);
  connect(ui_->BitBtn3, &QPushButton::clicked, this, &TFSynNeu::BitBtn3Click);
  connect(ui_->BitBtn4, &QPushButton::clicked, this, &TFSynNeu::BitBtn4Click);
  // "Verzeichnispaar &löschen" has no action.
}

TFSynNeu::~TFSynNeu() = default;

void TFSynNeu::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ui_->Panel1->setGeometry(0, 0, width(), height() - kButtonBarHeight);
  ui_->Panel2->setGeometry(0, height() - kButtonBarHeight, width(), kButtonBarHeight);
}

void TFSynNeu::OKBtnClick() { done(QDialog::Accepted); }
void TFSynNeu::CancelBtnClick() { done(QDialog::Rejected); }

void TFSynNeu::BitBtn2Click() {
  std::string folder;
  if (CurrentFileDialogs().PickFolder(
          this, "Wählen Sie das erste zu synchronisierende Verzeichnis.", folder))
    ui_->Edit1->setText(ToQString(folder));
}

void TFSynNeu::BitBtn3Click() {
  std::string folder;
  if (CurrentFileDialogs().PickFolder(
          this, "Wählen Sie das zweite zu synchronisierende Verzeichnis.", folder))
    ui_->Edit2->setText(ToQString(folder));
}

void TFSynNeu::BitBtn4Click() {
  const std::string first = ToStdString(ui_->Edit1->text());
  const std::string second = ToStdString(ui_->Edit2->text());
  const PairCheck pair = CheckDirectoryPair(first, second);
  if (pair == PairCheck::kIncomplete) {
    ShowInfo("Sie müssen zwei Verzeichnisse angeben.", true);
    return;
  }
  if (pair == PairCheck::kMissing &&
      !AskYesNo("Mindestens eines der eingegebenen Verzeichnisse existiert nicht bzw. kann im "
                "Moment nicht gefunden werden. Trotzdem weitermachen?"))
    return;
  ui_->SG1->setCell(0, 1, first);
  ui_->SG1->setCell(1, 1, second);
}

void TFSynNeu::done(int result) {
  if (!FormCloseQuery(result)) return;
  QDialog::done(result);
}

bool TFSynNeu::FormCloseQuery(int result) {
  if (result != QDialog::Accepted) return true;
  const char* refusal = nullptr;
  if (TrimText(ToStdString(ui_->SName->text())).empty())
    refusal = "Es wurde kein Name für die Synchronisation eingegeben!";
  else if (ui_->SG1->cell(0, 1).empty())
    refusal = "Es wurde kein Verzeichnispaar eingegeben!";
  if (!refusal) return true;
  ShowInfo(refusal, true);
  return false;
}
