// The box presenter of a command: it has nobody to ask and nobody who would close a
// box, so it never waits. Every box becomes one line on the error stream; every
// question is shown with its answer "Nein", the safe answer to each question that a
// run, a check or a completion asks (no missing target root is created, so a backup
// disk that is not mounted is never filled onto the system disk; no log is opened; no
// copying begins that the command did not order).
#pragma once

#include <iosfwd>
#include <string>

#include "arkivo/cli/console.h"
#include "shared/boxpresenter.h"

namespace cli {

class ConsolePresenter : public shared::BoxPresenter {
 public:
  ConsolePresenter(ProgressLine& progress, std::ostream& errors)
      : progress_(progress), errors_(errors) {}

  void beep() override {}
  void showInformation(const std::string& text) override;
  void showPlain(const std::string& text) override;
  bool askQuestion(const std::string& text, shared::Answer defaultAnswer) override;

 private:
  ProgressLine& progress_;
  std::ostream& errors_;
};

}  // namespace cli
