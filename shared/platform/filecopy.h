// Copying one file into a backup target, and flushing the targets to disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ListedEntry;

// Copies `source` to root + "/" + relative (relative: the file's path below the root).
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
// gets none. A link is copied as a link. A directory, FIFO, socket or device node is
// never opened and never made: 5.
//
// The copy is written as an unnamed file (or under a hidden temporary name where the
// file system has no unnamed files) and put in place only when complete, so a failed
// copy leaves any previous target untouched and nothing half-written behind. A source
// whose size or last-write time changed while it was copied gives 32 (file in use),
// and the previous copy stays.
//
// A link at the target is replaced, never written through; a directory there gives 5.
// With expectedTarget, the target is replaced only when it is still as expected right
// before the rename over it (entrycheck.h), else kErrorTargetChanged and it stays.
// With refuseReadOnly an existing target without the owner's write permission gives
// 19; with overwrite false an existing target gives 80. A missing source gives 2, or 3
// when its directory is missing too. 267: the root or a level cannot be made. Other
// failures by errno (errorcodes.h).
int CopyFileBelowRoot(const std::string& source, int sourceDirectoryFd, const std::string& root,
                      const std::string& relative, bool overwrite, bool refuseReadOnly,
                      const ListedEntry* expectedTarget = nullptr);

// Makes the directory root + "/" + relative (and every missing level on the way) as a
// copy below the root makes the levels of its file: nothing below the root is reached
// through a link, and a level made takes the extended attributes and ACLs of the
// source directory at the same height (sourceDirectory mirrors relative). An existing
// directory counts as made. 0 or the error code of OpenTargetDirectory.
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
