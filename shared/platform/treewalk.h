// Counting and emptying a directory tree below an open directory. One walk serves
// both: it never follows a symbolic link, needs no recursion and keeps a bounded
// number of descriptors open whatever the depth. Levels above the deepest few are
// closed and reopened through ".." when the walk comes back to them, after checking
// that device and inode are those of the directory it left; when they are not (the
// tree was moved while the walk ran), the walk stops there.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The number of entries below the directory that are not directories, counting only
// names that match the mask and entering only subdirectories whose names match it
// ("*.*" matches every name). Other mounted file systems below are counted too;
// directories that cannot be opened add nothing.
int32_t CountFilesBelow(int directoryFd, const std::string& mask);
// The same below a directory given by its path (a link to a directory leads there);
// 0 when it cannot be opened.
int32_t CountFilesBelow(const std::string& directory, const std::string& mask);

// Deletes every entry below the directory that is not a directory (files, links,
// FIFOs, sockets, device nodes) and removes the subdirectories this leaves empty;
// the directory itself stays. A directory swapped for a link while the walk runs is
// not entered, and the walk does not descend into another mounted file system (a
// bind mount included). Deleting needs write permission on the directory that holds
// an entry: a directory without the owner's write permission gets it for the time of
// the walk and has its old permissions back if it is still there afterwards. File
// permissions are never changed (deleting a file does not need them). Returns the
// number of non-directory entries whose deletion failed; they stay. Directories that
// cannot be opened, and mounted file systems, stay silently.
int32_t DeleteEntriesBelow(int directoryFd);

}  // namespace platform
