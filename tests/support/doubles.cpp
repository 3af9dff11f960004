/*
 * Stands in for the box presenter and the launcher, recording each call in order and replying from
 * queues the test fills. Destruction sets the seam to nullptr, not back to an earlier double, so
 * lifetimes of two doubles of one kind should not overlap.
 */
#include "tests/support/doubles.h"

using namespace shared;

RecordingBoxPresenter::RecordingBoxPresenter() { SetBoxPresenter(this); }
RecordingBoxPresenter::~RecordingBoxPresenter() { SetBoxPresenter(nullptr); }

void RecordingBoxPresenter::beep() {
  ++beeps;
  pendingBeep_ = true;
}

void RecordingBoxPresenter::record(RecordedBox::Kind kind, const std::string& text,
                                   bool noByDefault) {
  // The box takes the pending beep and clears it: beep, box, box records true, then false.
  boxes.push_back({kind, text, pendingBeep_, noByDefault});
  pendingBeep_ = false;
}

void RecordingBoxPresenter::showInformation(const std::string& text) {
  record(RecordedBox::Information, text);
}

void RecordingBoxPresenter::showPlain(const std::string& text) { record(RecordedBox::Plain, text); }

bool RecordingBoxPresenter::askQuestion(const std::string& text, Answer defaultAnswer) {
  record(RecordedBox::Question, text, defaultAnswer == Answer::kNo);
  // The question is recorded before this, so an unscripted one still appears in boxes;
  // defaultAnswer never changes the reply.
  if (answers.empty()) return false;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}

RecordingLauncher::RecordingLauncher() { SetLauncher(this); }
RecordingLauncher::~RecordingLauncher() { SetLauncher(nullptr); }

int RecordingLauncher::startFile(const std::string& file, const std::string& parameters,
                                 const std::string& directory, int showMode) {
  starts.push_back({file, parameters, directory, showMode});
  if (results.empty()) return 42;
  int result = results.front();
  results.pop_front();
  return result;
}

void RecordingLauncher::exploreFolder(const std::string& folder) { explored.push_back(folder); }
