// Empties a directory tree with directory handles, so that nothing outside it is
// ever touched: a symbolic link is deleted itself and never followed, a directory
// swapped for a link while the walk runs is not entered, and the walk does not
// descend into another mounted file system (a bind mount included).
#pragma once

#include <cstdint>
#include <string>

// Deletes every entry below the directory that is not a directory (files, links,
// FIFOs, sockets, device nodes) and removes the subdirectories this leaves empty;
// the directory itself stays. Deleting needs write permission on the directory
// that holds an entry: a directory without the owner's write permission gets it for
// the time of the walk and has its old permissions back if it is still there
// afterwards. File permissions are never changed (deleting a file does not need
// them). Returns the number of non-directory entries whose deletion failed; they
// stay. Directories that cannot be opened, and mounted file systems, stay silently.
// A path that is not a real directory (missing, a file, a link to a directory)
// is left as it is and gives 0.
int32_t DeleteTreeContents(const std::string& directory);
