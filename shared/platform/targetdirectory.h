// Directories below a backup target's root, reached without following any link below
// the root. Used by the copy of one file (filecopy.h); single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct TargetDirectory {
  int fd = -1;  // open until the next OpenTargetDirectory or the end of the copy session
  uint64_t device = 0;
  bool inheritsAcl = false;  // it has a default ACL, which a file made in it inherits
  bool kept = false;         // kept open from an earlier call of the session
  bool made = false;         // made empty by the session: only its own copies can be in it
};

// Opens root + "/" + relative, where relative is a directory path below the root (""
// for the root itself; empty and "." levels count for nothing).
// - The root is the target the user entered and is opened as given: it and the path
//   to it may pass links. When it is missing it is made with every missing level.
// - Every level below it is opened from its parent's descriptor with O_NOFOLLOW and
//   O_DIRECTORY, and made with mkdirat when missing. A level made here takes the
//   extended attributes and ACLs of the source directory at the same height above the
//   file `source` when that has the same name (the target mirrors the source); when
//   they cannot be set, the level is removed again and the call fails.
// An empty root stands for the working directory.
// Returns 0 or an error code: 267 the root or a level cannot be made, also when a file
// or anything else but a link stands in a level's place; 5 a link or ".." where a
// level is expected (nothing is ever opened through it), or a level that may not be
// entered; others by errno (errorcodes.h).
int OpenTargetDirectory(const std::string& root, std::string_view relative,
                        const std::string& source, TargetDirectory& directory);

// Closes the directory that OpenTargetDirectory left open, unless a CopySession lives.
void EndTargetDirectoryUse();
// True when the kept directory has been removed since it was opened: the caller then
// forgets it and opens it afresh.
bool TargetDirectoryRemoved(const TargetDirectory& directory);
// Forgets the open directory, so the next call opens it afresh.
void ForgetTargetDirectory();

// While a session lives, the last target directory stays open between copies, so the
// files of one directory cost no further opens. A directory moved within the target
// meanwhile keeps receiving the files; one removed is opened afresh. When the session
// ends the directory is closed, so no descriptor keeps a backup disk busy.
class CopySession {
 public:
  CopySession();
  ~CopySession();
  CopySession(const CopySession&) = delete;
  CopySession& operator=(const CopySession&) = delete;
};

}  // namespace platform
