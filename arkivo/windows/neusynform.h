// The synchronisation definition dialog: a name and one to four directory pairs. In
// new mode it starts empty and adds the synchronisation on OK; in edit mode it shows a
// stored one, changes it on OK and deletes it on "Löschen". The store is saved at
// once; the main window sets the caption and shows or hides "Löschen".
#pragma once

#include <QDialog>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class TFSynNeu;
}

class TFSynNeu final : public QDialog {
  Q_OBJECT

 public:
  // Results of EditSynchronisation (also the modal results of the dialog).
  static constexpr int32_t kEditCancelled = 0;
  static constexpr int32_t kEditChanged = 1;
  static constexpr int32_t kEditDeleted = 2;

  explicit TFSynNeu(QWidget* parent = nullptr);
  ~TFSynNeu() override;

  void SetDeleteButtonVisible(bool visible);  // "Löschen"

  // Empties name, edits and pairs and shows the dialog modally; on OK adds the
  // synchronisation and saves the store. Its index, or nullopt when none was added.
  std::optional<size_t> NewSynchronisation();
  // Shows the stored synchronisation modally; on OK changes it (1), after a confirmed
  // deletion 2 (it is gone), otherwise 0. The store is saved after either change.
  int32_t EditSynchronisation(size_t index);

  // Handlers.
  void OKBtnClick();
  void CancelBtnClick();
  void DelBtnClick();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  // False refuses the close: an OK without a name, without a pair, or with the name of
  // another synchronisation. A pair typed in but not taken over is taken over first, with
  // the checks of "Ü&bernehmen"; when it cannot be, the close is refused too.
  bool FormCloseQuery(int result);

  // Every close passes here: FormCloseQuery may refuse it.
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The pairs of the grid's rows 1 to 4, in order (they are kept without gaps).
  std::vector<std::pair<std::string, std::string>> Pairs() const;
  void SetPairs(const std::vector<std::pair<std::string, std::string>>& pairs);
  // Something other than blanks in either directory field.
  bool PairTyped() const;
  // "Ü&bernehmen": the two fields' pair appended to the grid and the fields emptied, or
  // false, the user told why (or he answered "Nein") and the fields kept.
  bool TakePair();
  void SaveStore();

  std::unique_ptr<Ui::TFSynNeu> ui_;
  std::optional<size_t> edited_;  // the synchronisation shown in edit mode
};
