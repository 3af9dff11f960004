// What a file system keeps of its entries, and where one begins.
#pragma once

#include <cstdint>

namespace platform {

// Whether entries of a file system of this type (statfs's f_type) keep their inode
// numbers and change times from one mount to the next. FAT and exFAT number their
// entries anew at every mount and have no change time; a file system in user space
// may number them as it likes. Every other type is taken to keep them: wrongly taken
// so, an entry only looks changed after a new mount, which costs a comparison and
// never a user's change.
bool KeepsIdentityAcrossMounts(int64_t fileSystemType);
// The same for the file system that holds the open entry: 0 and `keeps` set, or the
// code why it cannot be told.
int32_t KeepsIdentityAcrossMountsAt(int fd, bool& keeps);

// Whether the open directory is the top directory of a mounted file system (a bind
// mount's too): its parent lies on another mount, or it is its own parent ("/").
bool IsMountTop(int directoryFd);

}  // namespace platform
