// Copying one file into a backup target, and flushing the targets to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The side of a copy that a failure concerns.
enum class CopySide : uint8_t {
  kTarget,  // writing the copy, or the target's directory
  kSource,  // reading the source, or the source changed while it was copied
};

// What a copy came to: 0 or an error code (errorcodes.h) and the side it concerns.
struct CopyResult {
  CopyResult() = default;
  CopyResult(int32_t errorCode, CopySide failedSide = CopySide::kTarget,
             std::string sameName = std::string())
      : code(errorCode), side(failedSide), sameNameAs(std::move(sameName)) {}

  int32_t code = 0;
  CopySide side = CopySide::kTarget;
  // 183 only: the entry of the target directory that the target took the name for,
  // where it can be told.
  std::string sameNameAs;
};

// Copies `source` to root + "/" + relative (relative: the file's path below the root).
// The result's side tells whether the source or the target failed.
// With sourceDirectoryFd (the open directory that holds the source, or -1) the source
// is reached by its name from there, so that no link on the way to it is followed.
//
// Where it goes: the root is the target the user entered; it and the path to it may
// pass links, and it is made when missing. Below the root no link is ever followed:
// each level is opened from its parent's descriptor and made when missing, and the
// file is made and put in place relative to its directory (targetdirectory.h). A
// link or ".." where a level is expected gives 5, and nothing is written through it;
// a file or anything else but a link there gives 267. An empty root stands for the
// working directory.
//
// What is copied: the content (holes of a sparse file stay holes), the permission bits
// (read, write, execute; set-user-ID, set-group-ID and sticky are dropped), the
// last-write time to the nanosecond, and `user.` extended attributes and POSIX ACLs
// where the target supports them (where it does not, they are left out silently). A
// copy that would inherit an ACL of the target directory while its source has none
// gets none. Where the process may set them and the target keeps them (root), a copy
// keeps its source's owner and group. A link is copied as a link; where the target
// cannot store links, 1464. A directory, FIFO, socket or device node is never opened
// and never made: 5 (the source's). A directory made on the way mirrors its source
// directory (targetdirectory.h).
//
// Names: a name the target's file system cannot hold (FAT's and exFAT's characters)
// gives 123. Where the target folds names (targetroot.h), a name that it takes for
// that of another entry of the directory gives 183, and that entry is never replaced.
//
// The copy is written as an unnamed file (or under a hidden temporary name where the
// file system has no unnamed files) and put in place only when complete, so a failed
// copy leaves any previous target untouched and nothing half-written behind. Without
// overwrite it is put in place by an exclusive rename or a hard link; where the file
// system has neither, the name is looked up right before a plain rename, which leaves
// open only the moment between the two. A source whose size or last-write time changed
// while it was copied gives 32 on the source's side, and the previous copy stays. A
// file too large for the target's file system gives 223.
//
// A link at the target is replaced, never written through; a directory there gives 5.
// With refuseReadOnly an existing target without the owner's write permission gives
// 19; with overwrite false an existing target gives 80. A missing source gives 2, or 3
// when its directory is missing too. 267: the root or a level cannot be made. Other
// failures by errno (errorcodes.h).
CopyResult CopyFileBelowRoot(const std::string& source, int sourceDirectoryFd,
                             const std::string& root, const std::string& relative, bool overwrite,
                             bool refuseReadOnly);

// Makes the directory root + "/" + relative (and every missing level on the way) as a
// copy below the root makes the levels of its file: nothing below the root is reached
// through a link, and a level made mirrors the source directory at the same height
// (sourceDirectory mirrors relative): its owner where kept, attributes, ACLs and bits
// for group and others. An existing directory counts as made and is left as it is. 0
// or the error code of OpenTargetDirectory.
int MakeDirectoryBelowRoot(const std::string& root, const std::string& relative,
                           const std::string& sourceDirectory);

// Flushes the file system of each directory to disk (syncfs), once per file system.
// 0, or the error code of the first failure, with its directory in failedDirectory.
int FlushFileSystems(const std::vector<std::string>& directories, std::string& failedDirectory);

// Tests: called after each piece of content copied (an empty function: nothing).
void SetCopyStepHookForTesting(std::function<void()> hook);
// Tests: stands for syncfs on a descriptor, returning 0 or an errno value (an empty
// function restores syncfs).
void SetFileSystemFlushForTesting(std::function<int(int fd)> flush);

}  // namespace platform
