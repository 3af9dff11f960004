// Moving entries into the trash as freedesktop.org's Trash layout has it,
// so that a file manager shows them in its trash and puts them back where they were:
// - an entry on the file system of the home trash ($XDG_DATA_HOME/Trash, by default
//   ~/.local/share/Trash) goes there, its info file holding its absolute path;
// - an entry on another file system goes into the trash at that file system's top
//   directory: $topdir/.Trash/$uid where $topdir/.Trash is a real directory with the
//   sticky bit, else $topdir/.Trash-$uid; the info file holds its path below $topdir.
// A trash, its "files" and its "info" are made when missing (mode 0700) and are used
// only when they are real directories (no links) of this user. Each entry gets its info
// file first (made with O_EXCL, which reserves its name in the trash), then is renamed
// into "files" under that name: nothing is ever copied or deleted. An entry whose file
// system has no trash this user may use (read-only, a share without one) stays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/platform/entrycheck.h"
#include "shared/platform/fileservices.h"

namespace platform {

enum class TrashOutcome : uint8_t {
  kMoved,    // in the trash
  kChanged,  // no longer as listed: left where it is
  kNoTrash,  // its file system has no trash this user may use: left where it is
  kFailed,   // the move failed: left where it is
};

struct TrashResult {
  TrashOutcome outcome = TrashOutcome::kFailed;
  int32_t code = 0;      // kNoTrash, kFailed: why (errorcodes.h)
  std::string location;  // kMoved: where it lies now, "<trash>/files/<name>"
};

class Trash {
 public:
  // The home trash as the environment names it when the object is made.
  Trash();
  ~Trash();
  Trash(const Trash&) = delete;
  Trash& operator=(const Trash&) = delete;

  // Moves the entry `name` of the open directory into the trash of its file system, a
  // directory with everything in it. Right before the move it checks that the entry is
  // still as listed (entrycheck.h); what remains is the moment between that check and
  // the rename. directoryPath is the directory's absolute path without links: the info
  // file records it, and it tells below which top directory the entry lies.
  TrashResult Move(int directoryFd, const std::string& directoryPath, const std::string& name,
                   const ListedEntry& listed);

  // Whether the directory `name` of the open directory, of that identity, is a trash
  // that walks leave out: the home trash wherever it lies, and in a file system's top
  // directory ".Trash" and ".Trash-<number>".
  bool IsTrashDirectory(int parentFd, const std::string& name, const FileIdentity& identity) const;

  // The trash directories that received entries, for a flush to disk.
  std::vector<std::string> UsedDirectories() const;

  // One trash directory with its parts (trash.cpp).
  struct Can;

 private:
  Can& CanFor(uint64_t device, const std::string& directoryPath);
  Can& HomeCan(uint64_t device);

  std::string homeTrash_;
  std::optional<FileIdentity> homeIdentity_;
  std::vector<std::unique_ptr<Can>> cans_;
};

// The top directory of the mounted file system that holds the path (an absolute path
// without links), as /proc/self/mountinfo tells; `device` prefers the mount of that
// device. "/" when nothing better is known.
std::string MountTopOf(const std::string& path, uint64_t device);

// The text of a trash info file's "Path" value: every byte but letters, digits, "-",
// ".", "_", "~" and "/" written as "%XX".
std::string TrashInfoPathText(const std::string& path);

}  // namespace platform
