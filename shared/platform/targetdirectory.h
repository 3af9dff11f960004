// Directories below a backup target's root, reached without following any link below
// the root. Used by the copy of one file (filecopy.h); single-threaded.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shared/platform/targetroot.h"

namespace platform {

struct TargetDirectory {
  int fd = -1;  // open until the next OpenTargetDirectory or the end of the copy session
  uint64_t device = 0;
  bool inheritsAcl = false;  // it has a default ACL, which a file made in it inherits
  bool kept = false;         // kept open from an earlier call of the session
  bool made = false;         // made empty by the session: only its own copies can be in it
  TargetTraits traits;       // of the target root's file system
  // The owner and group an entry made in it gets (the group of a set-group-ID
  // directory, else the process's).
  uint32_t newOwner = 0;
  uint32_t newGroup = 0;
};

// Opens root + "/" + relative, where relative is a directory path below the root (""
// for the root itself; empty and "." levels count for nothing).
// - The root is the target the user entered and is opened as given: it and the path
//   to it may pass links. When it is missing it is made with every missing level.
// - Every level below it is opened from its parent's descriptor with O_NOFOLLOW and
//   O_DIRECTORY, and made with mkdirat when missing.
// - A level made here mirrors the source directory at the same height above the file
//   `source` when that has the same name: it is made 0700, then takes the source's
//   owner and group (where the root's file system keeps them and the process may set
//   them), its extended attributes and ACLs (an ACL inherited from the target that the
//   source has not is removed), and only then the source's bits for group and others;
//   the owner keeps read, write and enter, set-user-ID, set-group-ID and sticky are
//   dropped. So it is never wider than its source. Where the file system keeps no
//   permissions (FAT, exFAT) the bits are left as it shows them. When anything of this
//   cannot be set, the level is removed again and the call fails: no file goes into a
//   wider directory. A level without a mirrored source is made as a new directory is.
// An empty root stands for the working directory.
// Returns 0 or an error code: 267 the root or a level cannot be made, also when a file
// or anything else but a link stands in a level's place; 123 a level's name that the
// target's file system cannot hold; 5 a link or ".." where a level is expected
// (nothing is ever opened through it), or a level that may not be entered; others by
// errno (errorcodes.h).
int OpenTargetDirectory(const std::string& root, std::string_view relative,
                        const std::string& source, TargetDirectory& directory);

// Takes from the existing directory root + "/" + relative (reached as above, never
// made) the bits for group and others that its source directory (open at
// sourceDirectoryFd) does not give: a directory of the target is narrowed to its
// source, never widened. Nothing to do for the root itself, a root that cannot be
// opened (the copies tell why), a missing directory, a link on the way, or where the
// file system keeps no permissions. 0 or an error code.
int NarrowDirectoryBelowRoot(const std::string& root, std::string_view relative,
                             int sourceDirectoryFd);

// Where the root's file system folds names (traits.foldsNames): whether the name is
// taken in the directory by an entry of another name, which the file system takes for
// the same (Rechnung.txt for rechnung.txt). The directory is listed once while it stays
// open; `other` is that entry's name where it can be told, else empty. 0 or an errno
// value.
int FindNameTakenByAnother(const TargetDirectory& directory, const std::string& name, bool& taken,
                           std::string& other);
// A copy was put in place under `name` in the open directory.
void NoteNamePlaced(const std::string& name);

// True when err, from making the entry of a name in the open directory dirFd, means
// that the file system refuses the name (a character that FAT or exFAT cannot hold):
// the directory is still there.
bool RefusesName(int dirFd, int err);

// Closes the directory that OpenTargetDirectory left open, unless a CopySession lives.
void EndTargetDirectoryUse();
// True when the kept directory has been removed since it was opened: the caller then
// forgets it and opens it afresh.
bool TargetDirectoryRemoved(const TargetDirectory& directory);
// Forgets the open directory, so the next call opens it afresh.
void ForgetTargetDirectory();

// While a session lives, the last target directory stays open between copies, so the
// files of one directory cost no further opens, and each target root is probed once
// (targetroot.h). A directory moved within the target meanwhile keeps receiving the
// files; one removed is opened afresh. When the session ends the directory is closed,
// so no descriptor keeps a backup disk busy.
class CopySession {
 public:
  CopySession();
  ~CopySession();
  CopySession(const CopySession&) = delete;
  CopySession& operator=(const CopySession&) = delete;
};

// Tests: stands for fchmod when the bits of a directory are set or narrowed, returning
// 0 or an errno value (an empty function restores fchmod).
void SetDirectoryModeChangeForTesting(std::function<int(int fd, mode_t mode)> change);

}  // namespace platform
