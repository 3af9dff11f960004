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
  kMissing,      // no such directory: a part of the path does not exist or is no
                 // directory (a path holding NUL names none, nor does a loop of links)
  kUnreadable,   // any other error of opening or examining it or a folder on the way;
                 // nothing can be said of it
  kNotAbsolute,  // not an absolute path, or a "." or ".." part in it
  kLink,         // the folder itself is a symbolic link (never followed)
  kForeignLink,  // a link on the way belongs to neither the user nor root
  kProtected,    // "/", the home folder or a folder above it
};

struct CleanableFolder {
  FolderCheck check = FolderCheck::kMissing;
  std::unique_ptr<FdGuard> folder;  // the opened directory when kCleanable, else null
  int error = 0;                    // the errno when kUnreadable
};

// Opens the path part by part from "/". A symbolic link on the way is followed only
// when it belongs to the process's user or to root (the kernel's own rule for links
// in sticky folders), and so are the links its target leads through. A folder is
// protected whatever spelling or link leads to it: it is compared by device and
// inode. The root of another mounted file system may be emptied.
// The home folder is HomeFolder (datalocation.h).
CleanableFolder OpenCleanableFolder(const std::string& path);

}  // namespace platform
