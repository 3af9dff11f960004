// The operating system's file services with the semantics the programs rely on:
// enumeration with an attribute word, existence tests, attributes, directories,
// deleting, copying one file. The only code that calls POSIX for these jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Bits of the attribute word.
constexpr uint16_t faReadOnly = 1;
constexpr uint16_t faHidden = 2;
constexpr uint16_t faSysFile = 4;
constexpr uint16_t faVolumeID = 8;
constexpr uint16_t faDirectory = 16;
constexpr uint16_t faArchive = 32;
constexpr uint16_t faAnyFile = 63;

struct FileEntry {
  std::string name;         // bytes as the file system holds them
  uint16_t attributes = 0;  // faDirectory only for a real directory, never for a link
  uint64_t size = 0;
  int32_t packedTime = 0;  // last-write time, local, packed (see filetime.h)
};

// The mask "*.*" matches every name; other masks are shell patterns.
bool NameMatchesMask(const char* name, const std::string& mask);

// Enumerates one directory: find first, next, close. Never follows symbolic links
// and never yields "." or "..". An entry is returned when it has none of the bits
// hidden, system and directory that the attribute mask leaves out (faAnyFile returns
// everything). The mask "*.*" matches every name; other masks are shell patterns.
class FileFinder {
 public:
  FileFinder(const std::string& directory, const std::string& mask, uint16_t attributeMask);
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

// Copies one file: content, permission bits (read, write and execute; set-user-ID,
// set-group-ID and sticky are not carried over) and last-write time. Written to a
// temporary name beside the target and renamed over it only when complete, so a
// failed copy leaves any previous target untouched. A link is copied as a link;
// FIFOs, sockets and device files are recreated as nodes, never opened.
// A link at the target is replaced, never written through; a directory there gives 5.
// With overwrite false an existing target gives 80. Returns 0 or an error code.
int CopyFileContents(const std::string& source, const std::string& target, bool overwrite);
