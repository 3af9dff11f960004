// The real box presenter: modal Qt message boxes over the active window.
#pragma once

#include <QString>

#include "shared/boxpresenter.h"

namespace widgets {

class QtBoxPresenter : public shared::BoxPresenter {
 public:
  // title: the caption of plain boxes.
  explicit QtBoxPresenter(QString title);

  void beep() override;
  void showInformation(const std::string& text) override;
  void showPlain(const std::string& text) override;
  bool askQuestion(const std::string& text, shared::Answer defaultAnswer) override;

 private:
  QString title_;
};

}  // namespace widgets
