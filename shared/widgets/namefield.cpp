#include "shared/widgets/namefield.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QValidator>

#include "shared/errorbox.h"
#include "shared/textutil.h"
#include "shared/widgets/qtext.h"

namespace widgets {

namespace {

// Accepts texts of at most `maximum` characters and remembers by how many characters
// the last refused one outgrew the last accepted one.
class NameLength final : public QValidator {
 public:
  NameLength(QLineEdit* field, int maximum) : QValidator(field), maximum_(maximum) {}

  State validate(QString& input, int&) const override {
    const long long length = Characters(input);
    if (length <= maximum_) {
      accepted_ = length;
      return Acceptable;
    }
    grownBy_ = length - accepted_;
    return Invalid;
  }

  // More than one character at once: pasted, dropped or put in by an input method.
  bool refusedAText() const { return grownBy_ > 1; }

 private:
  static long long Characters(const QString& text) {
    return static_cast<long long>(shared::CharCount(ToStdString(text)));
  }

  const int maximum_;
  mutable long long accepted_ = 0;
  mutable long long grownBy_ = 0;
};

}  // namespace

void LimitNameLength(QLineEdit* field, int maximum, const std::string& rule) {
  auto* length = new NameLength(field, maximum);
  field->setMaxLength(32767);  // the validator counts characters, not UTF-16 units
  field->setValidator(length);
  QObject::connect(field, &QLineEdit::inputRejected, field, [field, length, rule] {
    if (!length->refusedAText()) {
      shared::CurrentBoxPresenter().beep();
      return;
    }
    // Told once the field has undone the change, outside its own handling.
    QMetaObject::invokeMethod(
        field, [rule] { ShowInfo(rule, true); }, Qt::QueuedConnection);
  });
}

}  // namespace widgets
