// The seam behind the message boxes: the real presenter shows Qt boxes, tests use
// a double that records texts and answers from a script.
#pragma once

#include <string>

namespace shared {

// The button of a question that Enter presses.
enum class Answer { kYes, kNo };

class BoxPresenter {
 public:
  virtual ~BoxPresenter() = default;
  virtual void beep() = 0;
  // Information box: caption "Information", information icon, "OK".
  virtual void showInformation(const std::string& text) = 0;
  // Plain box without icon, caption the application title, "OK".
  virtual void showPlain(const std::string& text) = 0;
  // Question box: caption "Bestätigung", "&Ja" and "&Nein" (Escape), the one of
  // defaultAnswer the default button.
  virtual bool askQuestion(const std::string& text, Answer defaultAnswer) = 0;
};

// The presenter in use; must be set before the first box is shown.
void SetBoxPresenter(BoxPresenter* presenter);
BoxPresenter& CurrentBoxPresenter();

}  // namespace shared
