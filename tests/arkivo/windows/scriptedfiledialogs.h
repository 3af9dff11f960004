// A double of the folder browser and the file-open dialog that answers from a script.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shared/widgets/filedialogs.h"

// Puts itself in place of the real dialogs for as long as it lives. Tests fill the queues
// beforehand, and each call takes one answer from the front.
class ScriptedFileDialogs : public widgets::FileDialogs {
 public:
  using Lines = std::vector<std::string>;

  ScriptedFileDialogs() { widgets::SetFileDialogs(this); }
  ~ScriptedFileDialogs() override { widgets::SetFileDialogs(nullptr); }

  // On a cancel the caller's folder keeps its value.
  bool PickFolder(QWidget*, const std::string& caption, std::string& folder) override {
    captions.push_back(caption);
    std::optional<std::string> answer = Next(folders);
    if (!answer) return false;
    folder = *answer;
    return true;
  }
  std::vector<std::string> PickFiles(QWidget*, const std::string& directory) override {
    fileDialogStarts.push_back(directory);
    // A cancel and an exhausted script both come back as an empty list.
    return Next(files).value_or(Lines{});
  }

  std::deque<std::optional<std::string>> folders;  // nullopt: cancelled
  std::deque<std::optional<Lines>> files;
  Lines captions;
  Lines fileDialogStarts;

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& script) {
    // A dialog the script did not foresee counts as cancelled, so it cannot block the test.
    if (script.empty()) return std::nullopt;
    std::optional<T> answer = script.front();
    script.pop_front();
    return answer;
  }
};
