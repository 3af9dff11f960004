// The operating system's file services with the semantics the programs rely on:
// enumeration with an attribute word, existence tests, attributes, directories,
// deleting, copying one file. The only code that calls POSIX for these jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
// FIFOs, sockets and device nodes are special. An entry that is listed but cannot be
// examined is what the listing says, a file when it says nothing.
enum class EntryKind : uint8_t { File, Directory, Link, Special };

struct FileEntry {
  std::string name;         // bytes as the file system holds them
  uint16_t attributes = 0;  // faDirectory only for a real directory, never for a link
  uint64_t size = 0;
  int32_t packedTime = 0;  // last-write time, local, packed (see filetime.h)
  EntryKind kind = EntryKind::File;
  FileIdentity identity;  // zero when the entry could not be examined
};

// The mask "*.*" matches every name; other masks are shell patterns.
bool NameMatchesMask(const char* name, const std::string& mask);

// Enumerates one directory: find first, next, close. Never follows symbolic links
// and never yields "." or "..". An entry is returned when it has none of the bits
// hidden, system and directory that the attribute mask leaves out (faAnyFile returns
// everything). The mask "*.*" matches every name; other masks are shell patterns.
class FileFinder {
 public:
  // Full: every entry is examined. KindsOnly: an entry that is not a directory and
  // whose kind the listing tells is not examined: its size, time and read-only bit are
  // not read (0) and its identity is zero. Walks that only count or look for names
  // save a system call per file that way.
  enum class Details { Full, KindsOnly };

  FileFinder(const std::string& directory, const std::string& mask, uint16_t attributeMask,
             Details details = Details::Full);
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // False when the directory could not be opened or no entry is left.
  bool next(FileEntry& entry);
  // False when the directory could not be opened (missing, no permission).
  bool opened() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

bool FileExists(const std::string& path);       // any non-directory entry (links not followed)
bool DirectoryExists(const std::string& path);  // a real directory, not a link to one
bool FolderExists(const std::string& path);     // a directory or a link to one

// The attribute word of an entry, or -1 when there is none.
int GetFileAttributes(const std::string& path);
// Only the read-only bit can be changed here: clearing it adds the owner's write
// permission, setting it removes all write permissions. A link is never read-only and
// is left as it is. False when that fails.
bool SetFileAttributes(const std::string& path, uint16_t attributes);

// Creates the directory with every missing level; an existing directory (or a link to
// one) counts as success, any other entry in the way gives 3. Returns 0 or an error
// code (errorcodes.h).
int CreateDirectories(const std::string& path);
// Deletes a file or link; 0 or an error code.
int DeleteFileAt(const std::string& path);
// Removes an empty directory; 0 or an error code.
int RemoveEmptyDirectory(const std::string& path);

}  // namespace platform
