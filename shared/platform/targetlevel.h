// One directory level of a backup target, opened to test which names are in it.
// The root is opened as the user entered it: it and the path to it may pass links.
// Every level below it is opened from its parent without following a link, so a link
// inside the target never lets files elsewhere count as present. A level that is
// missing, or is a link or a file, is absent: nothing is in it.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

namespace platform {

class TargetLevel {
 public:
  // The level `directory`, a path that lies below the root or is the root (a trailing
  // "/" on either does not matter). A directory elsewhere is absent.
  TargetLevel(const std::string& root, const std::string& directory);
  // The level `name` below the parent.
  TargetLevel(const TargetLevel& parent, const std::string& name);
  ~TargetLevel();
  TargetLevel(const TargetLevel&) = delete;
  TargetLevel& operator=(const TargetLevel&) = delete;

  bool present() const { return fd_ >= 0; }
  // True when an entry of that name is in the level and is not a directory. A link
  // counts as itself, also when it dangles. The level is listed once, at the first
  // question, so that a directory of many names costs a few system calls rather than
  // one per name; a level that may be searched but not read is asked name by name.
  bool HoldsFile(const std::string& name);

 private:
  void Descend(const std::string& name);
  void List();

  int fd_ = -1;
  bool listed_ = false;
  std::optional<std::unordered_set<std::string>> files_;  // the non-directory names
};

}  // namespace platform
