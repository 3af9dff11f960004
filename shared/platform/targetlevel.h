// One directory level of a backup target, opened to tell which names are in it.
// The root is opened as the user entered it: it and the path to it may pass links.
// Every level below it is opened from its parent without following a link, so a link
// inside the target never lets files elsewhere count as present. A level that is
// missing, or is a link or a file, is absent: nothing is in it. A level that cannot be
// examined (a level on the way may not be searched, a read error) cannot tell: its
// names are neither present nor missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace platform {

class TargetLevel {
 public:
  enum class Presence : uint8_t { Missing, Present, Unknown };

  // The level `directory`, a path that lies below the root or is the root (a trailing
  // "/" on either does not matter). A directory elsewhere is absent.
  TargetLevel(const std::string& root, const std::string& directory);
  // The level `name` below the parent. A parent that may not be searched takes the
  // failure as its own: it is the level that cannot be read, and this one inherits it.
  TargetLevel(TargetLevel& parent, const std::string& name);
  ~TargetLevel();
  TargetLevel(const TargetLevel&) = delete;
  TargetLevel& operator=(const TargetLevel&) = delete;

  // The level is there and open.
  bool present() const { return fd_ >= 0; }
  // The open level (for lookups; -1 when absent).
  int fd() const { return fd_; }
  // Present when an entry of that name is in the level and is not a directory; a link
  // counts as itself, also when it dangles. Unknown when that cannot be told; error()
  // then says why. The level is listed once, at the first question, so that a
  // directory of many names costs a few system calls rather than one per name; a level
  // that may be searched but not read is asked name by name.
  Presence Find(const std::string& name);
  // 0, or the code of the first failure that left a name of the level unknown.
  int32_t error() const { return error_; }
  // True when the failure is the parent's, which tells of it.
  bool errorIsInherited() const { return inherited_; }

 private:
  // Opens the level `name` below the open level `parentFd` in place of this one; a
  // failure that does not mean "absent" becomes the level's error.
  void Open(int parentFd, const std::string& name);
  void List();

  int fd_ = -1;
  bool readable_ = false;  // fd_ may be listed; otherwise it only serves as a base for lookups
  bool listed_ = false;
  int32_t error_ = 0;
  bool inherited_ = false;
  std::optional<std::unordered_set<std::string>> files_;  // the non-directory names
};

}  // namespace platform
