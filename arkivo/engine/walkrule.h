// What takes part in the walk of a row's source tree: the one rule of the run, the
// check and the completion, so that what the run copies is exactly what the check
// counts and the completion fills in.
//
// - Files and links take part (a link is copied and counted as the link itself), and
//   directories are descended into. The enumerator never reports a link as a
//   directory, so no walk follows a link. Only the row's source directory, which the
//   user chose and the walk starts from, is followed when it is a link; the rule works
//   on what the walk meets below it, by identity, wherever the link leads.
// - FIFOs, sockets and device nodes never take part: they are never copied, never
//   counted and never missing.
// - A target that lies inside the walked source is passed over with everything below
//   it: the directory that is the row's target root (the target the user entered; a
//   link to it counts as it) or the row's own target directory (only as a real
//   directory), recognised by device and inode wherever the walk meets it. Without
//   this a backup inside its source would copy its own copies level after level.
// - The walk of a backup folder for a restore passes over the place its files go back
//   to, and the backup folders of the definition's other rows, which hold theirs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shared/platform/fileservices.h"

namespace engine {

// The target root of a row: its target directory without the last level, "/" for a
// target directory directly below "/". (The main window forms a row's target
// directory as the definition's target, "/" and the source's last level.)
std::string TargetRootOf(const std::string& rowTargetDirectory);

class WalkRule {
 public:
  explicit WalkRule(const std::string& rowTargetDirectory);
  // The walk of a backup folder whose files are copied below root (a source directory,
  // followed when it is a link, or a folder the user picked); passedOver: the backup
  // folders of other rows (real directories only).
  static WalkRule ForRestore(const std::string& root, const std::vector<std::string>& passedOver);

  // Where the copies go: the row's target root, or the root of a restore.
  const std::string& TargetRoot() const { return targetRoot_; }

  // True when the walk takes the entry: a file or link to copy or count, a directory
  // to descend into. A target that does not exist yet is looked for again at each
  // directory entry until it does (the run makes it with its first copy).
  bool TakesPart(const platform::FileEntry& entry);

 private:
  // A directory known by its path until its identity is found.
  struct Known {
    Known(std::string knownPath, bool followLinksOnTheWay)
        : path(std::move(knownPath)), followLinks(followLinksOnTheWay) {}
    bool Is(const platform::FileIdentity& other);

    std::string path;
    bool followLinks;
    bool found = false;
    platform::FileIdentity identity;
  };

  WalkRule(std::string targetRoot, std::vector<Known> passedOver)
      : targetRoot_(std::move(targetRoot)), passedOver_(std::move(passedOver)) {}

  std::string targetRoot_;
  // Directories that are never descended into.
  std::vector<Known> passedOver_;
};

}  // namespace engine
