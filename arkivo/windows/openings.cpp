#include "arkivo/windows/openings.h"

#include <QDialog>
#include <QEvent>
#include <QShowEvent>

namespace windows {

namespace {

class FreshOpening final : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Runs before the dialog's own show handling, which may give the focus on purpose.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !static_cast<QShowEvent*>(event)->spontaneous())
      if (QWidget* focused = static_cast<QWidget*>(watched)->focusWidget()) focused->clearFocus();
    return false;
  }
};

}  // namespace

void StartOpeningsAlike(QDialog* dialog) { dialog->installEventFilter(new FreshOpening(dialog)); }

}  // namespace windows
