/*
 * Edits one synchronisation, a name with its directory pairs, in a modal dialog. The grid SG1
 * holds the pairs: Pairs reads them out, and SetPairs writes a changed list back as a whole.
 * NewSynchronisation and EditSynchronisation fill the widgets, run the dialog and change the store
 * only after OK, while a deletion takes place with the dialog still open. The member edited_ tells
 * the two modes apart for the handlers, so it has to be set before exec. On OK, FormCloseQuery
 * first takes over a pair still in the edit fields and then checks the whole.
 */
#include "arkivo/windows/neusynform.h"

#include "arkivo/engine/syncpair.h"
#include "arkivo/store/synchronisations.h"
#include "arkivo/windows/folderpicture.h"
#include "arkivo/windows/windowstyle.h"
#include "shared/errorbox.h"
#include "shared/textutil.h"
#include "shared/widgets/filedialogs.h"
#include "shared/widgets/namefield.h"
#include "shared/widgets/qtext.h"
#include "ui_neusynform.h"

using namespace engine;
using namespace shared;
using namespace store;
using namespace widgets;
using namespace windows;

namespace {

constexpr int kDesignLeft = 294;
constexpr int kDesignTop = 179;
constexpr int kButtonBarHeight = 41;
// Measured to the button's left edge: in a window 500 wide it stands at x = 420.
constexpr int kDeleteButtonFromRight = 80;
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
    // Push buttons in a QDialog are auto-default, so without this Enter could open a folder
    // picker.
    folderButton->setAutoDefault(false);
  }
  LimitNameLength(ui_->SName, static_cast<int>(kMaxSyncNameLength),
                  ToStdString(ui_->Label2->text()));
  ui_->SG1->setGridRowCount(kGridRows);
  ui_->SG1->setCurrentCell(-1, -1);
  // Row 0 is the title row; it stays blank and is never read as a pair.
  for (int column = 0; column < ui_->SG1->columnCount(); ++column) ui_->SG1->setCell(column, 0, "");
  move(kDesignLeft, kDesignTop);

  connect(ui_->OKBtn, &QPushButton::clicked, this, &TFSynNeu::OKBtnClick);
  connect(ui_->CancelBtn, &QPushButton::clicked, this, &TFSynNeu::CancelBtnClick);
  connect(ui_->DelBtn, &QPushButton::clicked, this, &TFSynNeu::DelBtnClick);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &TFSynNeu::BitBtn1Click);
  connect(ui_->BitBtn2, &QPushButton::clicked, this, &TFSynNeu::BitBtn2Click);
  connect(ui_->BitBtn3, &QPushButton::clicked, this, &TFSynNeu::BitBtn3Click);
  connect(ui_->BitBtn4, &QPushButton::clicked, this, &TFSynNeu::BitBtn4Click);
}

TFSynNeu::~TFSynNeu() = default;

void TFSynNeu::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The two panels divide the height without a gap: at 300, Panel1 covers the upper 259 and Panel2
  // the lower 41.
  ui_->Panel1->setGeometry(0, 0, width(), height() - kButtonBarHeight);
  ui_->Panel2->setGeometry(0, height() - kButtonBarHeight, width(), kButtonBarHeight);
  ui_->DelBtn->move(width() - kDeleteButtonFromRight, ui_->DelBtn->y());
}

void TFSynNeu::SetDeleteButtonVisible(bool visible) { ui_->DelBtn->setVisible(visible); }

// Operations of the main window.

std::optional<size_t> TFSynNeu::NewSynchronisation() {
  // Marks the entry as new: DelBtnClick then does nothing, and FormCloseQuery passes -1 as its own
  // index.
  edited_.reset();
  ui_->SName->clear();
  ui_->Edit1->clear();
  ui_->Edit2->clear();
  SetPairs({});
  if (exec() != QDialog::Accepted) return std::nullopt;
  const size_t index = Synchronisations->Add(ToStdString(ui_->SName->text()), Pairs());
  // A failed save is reported, but the new entry stays in Synchronisations and its index is
  // returned all the same.
  SaveStore();
  return index;
}

int32_t TFSynNeu::EditSynchronisation(size_t index) {
  edited_ = index;
  // The reference is used only before exec, because DelBtnClick may remove this very entry while
  // the dialog runs.
  const Synchronisation& sync = Synchronisations->Get(index);
  ui_->SName->setText(ToQString(sync.name));
  ui_->Edit1->clear();
  ui_->Edit2->clear();
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const SyncPair& pair : sync.pairs) pairs.emplace_back(pair.first, pair.second);
  SetPairs(pairs);
  const int result = exec();
  // The index is valid for this one run of the dialog only; after a deletion it would no longer
  // name this entry.
  edited_.reset();
  if (result == QDialog::Accepted) {
    Synchronisations->Change(index, ToStdString(ui_->SName->text()), Pairs());
    SaveStore();
    return kEditChanged;
  }
  return result == kEditDeleted ? kEditDeleted : kEditCancelled;
}

void TFSynNeu::SaveStore() {
  if (const int32_t code = Synchronisations->Save())
    ShowInfo(Synchronisations->SaveFailureText(code), true);
}

// The grid's pairs.

std::vector<std::pair<std::string, std::string>> TFSynNeu::Pairs() const {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int row = 1; row < ui_->SG1->gridRowCount(); ++row) {
    // The first empty cell ends the list. This loses nothing, since SetPairs fills the rows from
    // the top without gaps.
    if (ui_->SG1->cell(0, row).empty()) break;
    pairs.emplace_back(ui_->SG1->cell(0, row), ui_->SG1->cell(1, row));
  }
  return pairs;
}

void TFSynNeu::SetPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // Goes through all rows below the title, not just the filled ones, so old pairs are wiped: with
  // one pair left, row 1 is filled and rows 2 to 4 are emptied.
  for (int row = 1; row < ui_->SG1->gridRowCount(); ++row) {
    const size_t at = static_cast<size_t>(row - 1);
    ui_->SG1->setCell(0, row, at < pairs.size() ? pairs[at].first : std::string());
    ui_->SG1->setCell(1, row, at < pairs.size() ? pairs[at].second : std::string());
  }
  // No row stays selected, so each removal with BitBtn1 needs a fresh choice.
  ui_->SG1->setCurrentCell(-1, -1);
}

// Handlers.

void TFSynNeu::OKBtnClick() { done(QDialog::Accepted); }
void TFSynNeu::CancelBtnClick() { done(QDialog::Rejected); }

void TFSynNeu::DelBtnClick() {
  // Asks only when an existing entry is being edited, and names No as the answer to the question
  // box.
  if (!edited_ || !AskYesNo(" Diese Synchronisation löschen? ", Answer::kNo)) return;
  Synchronisations->Delete(*edited_);
  SaveStore();
  done(kEditDeleted);
}

void TFSynNeu::BitBtn1Click() {
  // currentRow counts from 0 below the title row, and -1 means none. So -1 becomes 0 and is
  // refused, while 1 becomes grid row 2, whose pair has index 1 in the vector.
  const int row = ui_->SG1->currentRow() + 1;
  std::vector<std::pair<std::string, std::string>> pairs = Pairs();
  if (row < 1 || static_cast<size_t>(row) > pairs.size()) {
    ShowInfo("Es ist kein Verzeichnispaar ausgewählt.", true);
    return;
  }
  pairs.erase(pairs.begin() + (row - 1));
  SetPairs(pairs);
}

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

void TFSynNeu::BitBtn4Click() { TakePair(); }

// One filled field is enough, so a half-typed pair is noticed on OK and reported by TakePair.
// Blanks alone do not count.
bool TFSynNeu::PairTyped() const {
  return !TrimText(ToStdString(ui_->Edit1->text())).empty() ||
         !TrimText(ToStdString(ui_->Edit2->text())).empty();
}

// Moves the typed pair into the grid and returns false if it was not taken; the fields then keep
// their text for correction.
bool TFSynNeu::TakePair() {
  const std::string first = ToStdString(ui_->Edit1->text());
  const std::string second = ToStdString(ui_->Edit2->text());
  const PairCheck pair = CheckDirectoryPair(first, second);
  if (pair == PairCheck::kIncomplete) {
    ShowInfo("Sie müssen zwei Verzeichnisse angeben.", true);
    return false;
  }
  std::vector<std::pair<std::string, std::string>> pairs = Pairs();
  if (const std::optional<std::string> refusal = PairRefusal(first, second, pairs)) {
    ShowInfo(*refusal, true);
    return false;
  }
  // Asked last, when nothing else stands against the pair. A missing directory is no refusal, as
  // it may just be out of reach at the moment.
  if (pair == PairCheck::kMissing &&
      !AskYesNo("Mindestens eines der eingegebenen Verzeichnisse existiert nicht bzw. kann im "
                "Moment nicht gefunden werden. Trotzdem weitermachen?"))
    return false;
  pairs.emplace_back(first, second);
  SetPairs(pairs);
  // Emptied so that PairTyped is false on OK; otherwise the same pair would be taken over a second
  // time.
  ui_->Edit1->clear();
  ui_->Edit2->clear();
  return true;
}

void TFSynNeu::done(int result) {
  if (!FormCloseQuery(result)) return;
  QDialog::done(result);
}

// Cancelling and deleting pass unchecked, and a typed pair is then dropped with the dialog.
bool TFSynNeu::FormCloseQuery(int result) {
  if (result != QDialog::Accepted) return true;
  // A pair typed in but not taken over is not dropped: OK takes it over first.
  if (PairTyped() && !TakePair()) return false;
  const int own = edited_ ? static_cast<int>(*edited_) : -1;
  // Pairs is read only now, so a pair just taken over counts: an empty grid and one typed pair
  // give 1.
  const std::optional<std::string> refusal =
      Synchronisations->Refusal(ToStdString(ui_->SName->text()), Pairs().size(), own);
  if (!refusal) return true;
  ShowInfo(*refusal, true);
  return false;
}
