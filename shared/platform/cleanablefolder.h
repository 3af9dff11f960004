// Opening a folder that the cleaner is to empty, so that it empties only what its
// user meant: an absolute path without "." or ".." parts, reached without a link of
// another user, never "/", the home folder or a folder above it.
#pragma once

#include <memory>
#include <string>

#include "shared/platform/fdguard.h"

namespace platform {

enum class FolderCheck {
  kCleanable,    // an existing directory that may be emptied
  kMissing,      // no such directory (a path holding NUL names none), not a directory,
                 // or it cannot be opened
  kNotAbsolute,  // not an absolute path, or a "." or ".." part in it
  kLink,         // the folder itself is a symbolic link (never followed)
  kForeignLink,  // a link on the way belongs to neither the user nor root
  kProtected,    // "/", the home folder or a folder above it
};

struct CleanableFolder {
  FolderCheck check = FolderCheck::kMissing;
  std::unique_ptr<FdGuard> folder;  // the opened directory when kCleanable, else null
};

// Opens the path part by part from "/". A symbolic link on the way is followed only
// when it belongs to the process's user or to root (the kernel's own rule for links
// in sticky folders), and so are the links its target leads through. A folder is
// protected whatever spelling or link leads to it: it is compared by device and
// inode. The root of another mounted file system may be emptied.
// The home folder is HomeFolder (datalocation.h).
CleanableFolder OpenCleanableFolder(const std::string& path);

}  // namespace platform
