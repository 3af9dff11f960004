// What a walk saw of an entry, and the check right before the entry is replaced,
// renamed over or moved away: an entry that changed since it was listed is left alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/platform/fileservices.h"

namespace platform {

struct ListedEntry {
  EntryKind kind = EntryKind::File;
  uint64_t size = 0;
  int64_t writeTimeNs = 0;
  int64_t changeTimeNs = 0;
  uint64_t inode = 0;
  // Inode and change time are compared too. Only where the file system gives them
  // reliably: not on file systems in user space, which may number an entry anew.
  bool identityKept = false;

  static ListedEntry Of(const FileEntry& entry, bool identityKept);
};

// What the entry `name` of the open directory is now (a link is never followed);
// nullopt when it is gone or cannot be examined.
std::optional<ListedEntry> ListEntryAt(int directoryFd, const std::string& name, bool identityKept);

// Whether the entry `name` of the open directory is still as listed: the same kind, and
// for a file or a link the same size and last-write time; with identityKept the same
// inode and change time as well. A directory compares its last-write time (which moves
// when an entry is added to it or removed), not its size. False when the entry is gone
// or cannot be examined. A link is never followed.
bool StillAsListed(int directoryFd, const std::string& name, const ListedEntry& listed);

}  // namespace platform
