// Test doubles for the box presenter and the launcher. Installing one makes it the
// current seam until it is destroyed.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "shared/boxpresenter.h"
#include "shared/launcher.h"

struct RecordedBox {
  enum Kind { Information, Plain, Question } kind;
  std::string text;
  bool beeped;  // a beep came right before this box
  // A question whose default button is "&Nein".
  bool noByDefault = false;

  bool operator==(const RecordedBox&) const = default;
};

class RecordingBoxPresenter : public shared::BoxPresenter {
 public:
  RecordingBoxPresenter();
  ~RecordingBoxPresenter() override;

  void beep() override;
  void showInformation(const std::string& text) override;
  void showPlain(const std::string& text) override;
  bool askQuestion(const std::string& text, shared::Answer defaultAnswer) override;

  // Answers for the coming questions, in order; when none is left the answer is false.
  std::deque<bool> answers;
  std::vector<RecordedBox> boxes;
  int beeps = 0;

 private:
  void record(RecordedBox::Kind kind, const std::string& text, bool noByDefault = false);
  bool pendingBeep_ = false;
};

struct RecordedStart {
  std::string file, parameters, directory;
  int showMode;

  bool operator==(const RecordedStart&) const = default;
};

// Readable failure messages for recorded boxes and starts.
void PrintTo(const RecordedBox& box, std::ostream* out);
void PrintTo(const RecordedStart& start, std::ostream* out);

class RecordingLauncher : public shared::Launcher {
 public:
  RecordingLauncher();
  ~RecordingLauncher() override;

  int startFile(const std::string& file, const std::string& parameters,
                const std::string& directory, int showMode) override;
  void exploreFolder(const std::string& folder) override;

  // Results for the coming starts, in order; when none is left the result is 42.
  std::deque<int> results;
  std::vector<RecordedStart> starts;
  std::vector<std::string> explored;
};
