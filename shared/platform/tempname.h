// Entries written under a hidden temporary name beside their final path and renamed
// into place when complete. The names are ones only arkivo makes, so that what a
// process killed while it wrote them left behind can be told from the user's files.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// "<directory>/.<name>.~arkivo" followed by six random letters, in the directory of
// target (no directory for a bare name). A name of more than 240 bytes is cut to its
// first 240, so the temporary name stays within 255.
std::string TempSiblingName(const std::string& target);

// The name that TempSiblingName made `temp` from (cut as it cut it); empty when temp is
// no such name.
std::string_view TempSiblingOf(std::string_view temp);

// The names of a directory's entries that are not directories (links included), as
// one listing saw them: whether a name is taken there.
class TakenNames {
 public:
  // True when the listing saw every entry and told its kind; otherwise no name is known.
  bool complete() const { return complete_; }
  bool Contains(std::string_view name) const;

 private:
  friend int32_t SweepTargetDirectory(int, int64_t, int, TakenNames*);
  void Clear();
  void Add(std::string_view name);
  // Makes the names findable; only then complete.
  void Complete();

  std::string names_;                                 // the names, one after the other
  std::vector<std::pair<uint32_t, uint32_t>> spans_;  // where each name lies in names_
  std::vector<std::string_view> slots_;               // open addressing by hash; empty: free
  bool complete_ = false;
};

// Lists a backup's target directory (open for reading at directoryFd; its position is
// left at the start) once, before anything is copied there. It removes the stale temporary entries
// that a process killed while it wrote them left behind: regular files and links with names that
// TempSiblingName makes, changed before staleBefore (FileStampClockNow at the start of the run; an
// entry that a running copy writes or has just named is newer). Their last-write time does not
// count: a copy takes it from its source. A name that the open source directory
// sourceDirectoryFd holds too (-1: none) stays: it is a file of the user's that the
// backup mirrors. Directories and anything else stay, whatever their names. With taken,
// it tells which names of entries that are not directories stay there. 0, or the code
// of the first failure (the listing, or an entry that could not be examined or removed
// and stays).
int32_t SweepTargetDirectory(int directoryFd, int64_t staleBefore, int sourceDirectoryFd,
                             TakenNames* taken = nullptr);

// Removes, in a directory that only arkivo writes and no other process writes
// meanwhile (its data directory), every temporary regular file made for a name that
// `ours` accepts, also under the names earlier versions made (".<name>.XXXXXX"). 0, or
// the code of the first failure; a directory that is not there holds nothing.
int RemoveTempSiblings(const std::string& directory,
                       const std::function<bool(std::string_view name)>& ours);

// Calls create(tempPath) with fresh names until it does not report EEXIST. create
// returns 0 or an errno value; so does this function. tempPath holds the name used.
template <typename Create>
int CreateAtTempName(const std::string& target, std::string& tempPath, Create create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TempSiblingName(target);
    const int err = create(tempPath);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// Removes the temporary entry (a path, or a name in the directory dirFd) on destruction
// unless it was moved into place.
class TempEntryGuard {
 public:
  explicit TempEntryGuard(const std::string& path, int dirFd = AT_FDCWD)
      : path_(path), dirFd_(dirFd) {}
  ~TempEntryGuard();
  TempEntryGuard(const TempEntryGuard&) = delete;
  TempEntryGuard& operator=(const TempEntryGuard&) = delete;
  void release() { released_ = true; }

 private:
  std::string path_;
  int dirFd_;
  bool released_ = false;
};

// Writes all bytes, continuing after partial writes; 0 or an errno value.
int WriteAll(int fd, const char* data, size_t size);

}  // namespace platform
