// The operating system's file services with the semantics the programs rely on:
// enumeration with an attribute word, existence tests, attributes, directories,
// deleting, copying one file. The only code that calls POSIX for these jobs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Bits of the attribute word.
constexpr uint16_t faReadOnly = 1;
constexpr uint16_t faHidden = 2;
constexpr uint16_t faSysFile = 4;
constexpr uint16_t faVolumeID = 8;
constexpr uint16_t faDirectory = 16;
constexpr uint16_t faArchive = 32;
constexpr uint16_t faAnyFile = 63;

// Device and inode: the same directory reached by two paths has one identity.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the entry at the path, or of what it leads to with followLinks;
// false when there is nothing.
bool IdentityOf(const std::string& path, bool followLinks, FileIdentity& identity);

// What an entry is, by lstat: a link is never a directory, whatever it points to.
// FIFOs, sockets and device nodes are special.
enum class EntryKind : uint8_t { File, Directory, Link, Special };

struct FileEntry {
  std::string name;         // bytes as the file system holds them
  uint16_t attributes = 0;  // faDirectory only for a real directory, never for a link
  uint64_t size = 0;
  int64_t writeTimeNs = 0;   // the last-write time, nanoseconds since the epoch (UTC)
  int64_t changeTimeNs = 0;  // the change time (written, moved in, linked or its rights
                             // changed), nanoseconds since the epoch (UTC)
  EntryKind kind = EntryKind::File;
  FileIdentity identity;  // zero when the entry was not examined
  // 0, or the code why the entry was listed but could not be examined (a directory
  // that may be read but not searched): its kind and attributes are then what the
  // listing says (a file when it says nothing), its size, times and identity 0.
  int32_t error = 0;
};

// The mask "*.*" matches every name; other masks are shell patterns.
bool NameMatchesMask(const char* name, const std::string& mask);

// Enumerates one directory: find first, next, close. Never follows symbolic links
// and never yields "." or "..". An entry is returned when it has none of the bits
// hidden, system and directory that the attribute mask leaves out (faAnyFile returns
// everything). The mask "*.*" matches every name; other masks are shell patterns.
//
// A failure is never taken for "nothing there": error() tells why the directory could
// not be opened or why its listing broke off before its end, and an entry that could
// not be examined carries its own error.
class FileFinder {
 public:
  // Full: every entry is examined. KindsOnly: an entry that is not a directory and
  // whose kind the listing tells is not examined: its size, times and read-only bit
  // are not read (0) and its identity is zero. Walks that only count or look for names
  // save a system call per file that way.
  enum class Details { Full, KindsOnly };

  // The directory as given: it and the path to it may pass links (a root the user
  // chose).
  FileFinder(const std::string& directory, const std::string& mask, uint16_t attributeMask,
             Details details = Details::Full);
  // The subdirectory `name` of the parent's directory, opened from the parent's
  // descriptor without following a link: a link, or anything else that took the
  // directory's place since it was listed, cannot be opened (5).
  FileFinder(const FileFinder& parent, const std::string& name, const std::string& mask,
             uint16_t attributeMask, Details details = Details::Full);
  // The directory root + "/" + relative: the root as given (it may pass links), every
  // level of relative ("a/b/", empty for the root itself) opened from its parent
  // without following a link, so that a level swapped for a link is never entered (5).
  static FileFinder Below(const std::string& root, std::string_view relative,
                          const std::string& mask, uint16_t attributeMask,
                          Details details = Details::Full);
  ~FileFinder();
  FileFinder(FileFinder&&) noexcept;
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // False when the directory could not be opened, its listing broke off, or no entry
  // is left.
  bool next(FileEntry& entry);
  // False when the directory could not be opened.
  bool opened() const;
  // 0; or the code why the directory could not be opened (3 missing, 5 no permission
  // or not a directory where one was listed, ...) or why its listing broke off.
  int32_t error() const;
  // The open directory (for the copy of an entry by its name), -1 when not opened.
  int fd() const;

 private:
  // An open directory descriptor (-1 when none) and the code why it is not open.
  FileFinder(std::pair<int, int32_t> opened, const std::string& mask, uint16_t attributeMask,
             Details details);

  struct State;
  std::unique_ptr<State> state_;
};

// Tests: called before each read of a listing; an errno value other than 0 makes that
// read fail with it, as a read error of the device would (an empty function: none).
void SetListingFaultForTesting(std::function<int()> fault);

bool FileExists(const std::string& path);       // any non-directory entry (links not followed)
bool DirectoryExists(const std::string& path);  // a real directory, not a link to one
bool FolderExists(const std::string& path);     // a directory or a link to one
// True only when there is certainly no directory at the path (links followed): nothing
// of that name, a file on the way, or an entry that is neither a directory nor a link to
// one. A path that cannot be looked at (no leave to search a folder on the way, a read
// error) may lead to one: false, and whoever opens it learns why it cannot.
bool FolderMissing(const std::string& path);
// True when the path leads (links followed) to a directory that holds no entry and is
// not the root of a mounted file system: what the folder of a mount point looks like
// while its disk is not mounted. False when it cannot be looked at.
bool IsBareFolder(const std::string& path);

// The attribute word of an entry, or -1 when there is none.
int GetFileAttributes(const std::string& path);
// Only the read-only bit can be changed here: clearing it adds the owner's write
// permission, setting it removes all write permissions. A link is never read-only and
// is left as it is. False when that fails.
bool SetFileAttributes(const std::string& path, uint16_t attributes);

// The path, absolute, with every link, "." and ".." of the part that exists resolved and
// the part that does not exist yet in its plain form, without a trailing "/": two
// paths that lead to the same place compare equal. Relative paths start at the
// working directory.
std::string ResolvedPath(const std::string& path);

// Creates the directory with every missing level; an existing directory (or a link to
// one) counts as success, any other entry in the way gives 3. Returns 0 or an error
// code (errorcodes.h).
int CreateDirectories(const std::string& path);
// Deletes a file or link; 0 or an error code.
int DeleteFileAt(const std::string& path);
// Removes an empty directory; 0 or an error code.
int RemoveEmptyDirectory(const std::string& path);

}  // namespace platform
