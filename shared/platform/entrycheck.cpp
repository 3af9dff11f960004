/*
 * Records what an entry looks like and later tells whether it still looks so. ListedEntry::Of
 * takes the values from a FileEntry, ListEntryAt from the file system; StillAsListed fetches a
 * fresh record through ListEntryAt and compares the two. Times match only when both records count
 * nanoseconds the same way.
 */
#include "shared/platform/entrycheck.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

// Widened before multiplying: 5 s and 7 ns give 5000000007.
int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Special;
}

}  // namespace

ListedEntry ListedEntry::Of(const FileEntry& entry, bool identityKept) {
  return {entry.kind,         entry.size,           entry.writeTimeNs,
          entry.changeTimeNs, entry.identity.inode, identityKept};
}

std::optional<ListedEntry> ListEntryAt(int directoryFd, const std::string& name,
                                       bool identityKept) {
  struct stat st;
  if (fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return ListedEntry{
      KindOf(st.st_mode),      static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
      Nanoseconds(st.st_ctim), static_cast<uint64_t>(st.st_ino),  identityKept};
}

bool StillAsListed(int directoryFd, const std::string& name, const ListedEntry& listed) {
  const std::optional<ListedEntry> now = ListEntryAt(directoryFd, name, listed.identityKept);
  // The test of `now` comes first, because the later operands dereference it.
  if (!now || now->kind != listed.kind || now->writeTimeNs != listed.writeTimeNs) return false;
  if (listed.kind != EntryKind::Directory && now->size != listed.size) return false;
  return !listed.identityKept ||
         (now->inode == listed.inode && now->changeTimeNs == listed.changeTimeNs);
}

}  // namespace platform
