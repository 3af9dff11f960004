// What the file system of a backup target keeps, found out in its root. Not guessed
// from the file system's name: FAT, exFAT and the shares of other systems keep neither
// permissions nor owners and compare names without case, as some Linux file systems
// may too.
#pragma once

#include <string_view>

namespace platform {

struct TargetTraits {
  // Permission bits that are set are kept (not on FAT or exFAT, which show fixed ones).
  bool keepsModes = true;
  // The process may give an entry another owner and group, and the file system keeps
  // them (root, on a file system with owners).
  bool keepsOwners = false;
  // Two names that differ only in case (or in whatever folding the file system
  // applies) are one entry.
  bool foldsNames = false;
};

// The traits of the file system of the open root directory: a probe makes a hidden
// temporary file (tempname.h) in the root, changes its bits and owner, looks its name
// up in the other case and removes it again. A refusal or a change without effect
// tells that the file system does not keep a thing; any other failure tells nothing,
// and the copies then try and report what fails. A root where nothing can be made
// gives the defaults (modes kept, owners where the process is root, no folding): its
// copies fail and tell why.
TargetTraits ProbeTargetRoot(int rootFd);

// The name the probe's temporary file is made for (TempSiblingOf gives it back): a file
// of that temporary name in a root is what a probe killed before its end left there.
inline constexpr std::string_view kTargetProbeName = "arkivo-probe";

}  // namespace platform
