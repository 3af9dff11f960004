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

// A walk's error is the first errno that kept it from seeing every entry below its
// directory: a listing that failed, an entry whose kind could not be read, a
// subdirectory that could not be opened or reached again. An entry that vanished
// while the walk ran (ENOENT) is no error. 0 when the walk saw everything.

struct FileCount {
  int32_t files = 0;  // while error is set, only a lower bound of the files there are
  int error = 0;
};

// The number of entries below the directory that are not directories, counting only
// names that match the mask and entering only subdirectories whose names match it
// ("*.*" matches every name). Other mounted file systems below are counted too.
FileCount CountFilesBelow(int directoryFd, const std::string& mask);
// The same below a directory given by its path (a link to a directory leads there);
// the error of opening it when it cannot be opened.
FileCount CountFilesBelow(const std::string& directory, const std::string& mask);

struct Deletion {
  int32_t failed = 0;  // entries that were seen but could not be deleted
  int error = 0;       // what kept the walk from seeing every entry; they stay
};

// Deletes every entry below the directory that is not a directory (files, links,
// FIFOs, sockets, device nodes) and removes the subdirectories this leaves empty;
// the directory itself stays. A directory swapped for a link while the walk runs is
// not entered, and the walk does not descend into another mounted file system (a
// bind mount included). Deleting needs write permission on the directory that holds
// an entry: a directory without the owner's write permission gets it for the time of
// the walk and has its old permissions back if it is still there afterwards. File
// permissions are never changed (deleting a file does not need them). Entries whose
// deletion failed stay, and so do mounted file systems and whatever the walk could
// not see; an error does not stop the walk, which goes on with the rest.
Deletion DeleteEntriesBelow(int directoryFd);

}  // namespace platform
