/*
 * Turns POSIX calls into listings, attribute words, path forms and error codes. Both public
 * FileFinder constructors and Below() first open a directory, then hand the descriptor or its
 * error code to the private constructor. From there next() reads the stream and examines entries
 * relative to that same descriptor, so renaming a folder on the way does not redirect a running
 * listing. The free functions work on paths and keep no state. The test hook for listing faults is
 * shared by every finder and has no lock.
 */
#include "shared/platform/fileservices.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include "shared/platform/errorcodes.h"
#include "shared/platform/filetime.h"

namespace platform {

namespace {

bool IsHiddenName(std::string_view name) {
  return name.starts_with('.') && name != "." && name != "..";
}

// The last level of a path, trailing "/" ignored.
std::string_view LastComponent(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  // For "/" the slash is at 0 and the result is empty; "a/b/" gives "b".
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The directory part of a path without its trailing "/"; "/" for entries of the root
// and "." for a bare name.
std::string ParentOf(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  // A bare name gives "." and "/" gives itself; MakeDirectoryLevels relies on both to end its
  // recursion.
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// Only the owner's write bit decides read-only, whoever runs the process. A regular file "a.txt"
// with mode 0444 gives 32 + 1 = 33; a directory ".x" with mode 0755 gives 16 + 2 = 18. faSysFile
// is never set.
uint16_t AttributesOf(const struct stat& st, std::string_view name) {
  uint16_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= faDirectory;
  if (S_ISREG(st.st_mode)) attributes |= faArchive;
  if (IsHiddenName(name)) attributes |= faHidden;
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) attributes |= faReadOnly;
  return attributes;
}

bool IsDirectoryFollowingLinks(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Special;
}

int64_t InstantOfTime(const struct timespec& time) { return InstantOf(time.tv_sec, time.tv_nsec); }

// DT_UNKNOWN falls to the default, so an entry whose type the file system does not report counts
// as a file here.
EntryKind KindOfListed(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return EntryKind::Directory;
    case DT_LNK:
      return EntryKind::Link;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return EntryKind::Special;
    default:
      return EntryKind::File;
  }
}

}  // namespace

// ---------------------------------------------------------------- enumeration

bool NameMatchesMask(const char* name, const std::string& mask) {
  // As a shell pattern "*.*" would demand a dot and miss "README", hence the special case. With
  // flags 0, "*" also matches a leading dot, and case counts.
  return mask == "*.*" || mask == "*" || fnmatch(mask.c_str(), name, 0) == 0;
}

namespace {

std::function<int()> listingFault;

// readdir, or the failure a test asks for.
const dirent* ReadEntry(DIR* dir) {
  if (listingFault) {
    if (const int err = listingFault()) {
      // next() tells a failed read from the end of the listing by errno alone, so the fault has to
      // be left there.
      errno = err;
      return nullptr;
    }
  }
  return readdir(dir);
}

}  // namespace

void SetListingFaultForTesting(std::function<int()> fault) { listingFault = std::move(fault); }

// The stream owns the descriptor. A non-zero error, from opening or from a read, stops next() for
// good.
struct FileFinder::State {
  DIR* dir = nullptr;
  int32_t error = 0;
  std::string mask;
  uint16_t leftOut = 0;  // attribute bits whose entries are not returned
  Details details = Details::Full;
};

namespace {

// O_DIRECTORY makes the open fail for anything but a directory, so a FIFO of that name cannot
// block it.
constexpr int kListFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The code for a level below a root that could not be opened: a link or a file where a
// directory was listed is no way in.
int32_t LevelErrorCode(int err) {
  return err == ENOTDIR || err == ELOOP ? kErrorAccessDenied : ErrorCodeFromErrno(err, true);
}

// A descriptor, or -1 and the code why it could not be opened.
using Opened = std::pair<int, int32_t>;

// A directory as given, links followed.
Opened OpenDirectory(const char* path) {
  const int fd = open(path, kListFlags);
  return {fd, fd < 0 ? ErrorCodeFromErrno(errno, true) : 0};
}

// The level `name` below the open directory, never through a link.
Opened OpenLevel(int parentFd, const std::string& name) {
  // ".." would lead out of the tree.
  const int fd = name == ".." ? -1 : openat(parentFd, name.c_str(), kListFlags | O_NOFOLLOW);
  if (fd >= 0) return {fd, 0};
  // For ".." no call was made and errno would be stale, so the code is given directly.
  return {-1, name == ".." ? kErrorAccessDenied : LevelErrorCode(errno)};
}

}  // namespace

// Takes over the descriptor: once fdopendir succeeds, closedir closes it together with the stream.
FileFinder::FileFinder(Opened opened, const std::string& mask, uint16_t attributeMask,
                       Details details)
    : state_(std::make_unique<State>()) {
  const auto [directoryFd, openError] = opened;
  state_->error = openError;
  if (directoryFd >= 0) {
    state_->dir = fdopendir(directoryFd);
    if (!state_->dir) {
      // The code is taken before close(), which may change errno; without a stream the descriptor
      // must be closed by hand.
      state_->error = ErrorCodeFromErrno(errno);
      close(directoryFd);
    }
  }
  state_->mask = mask;
  // Only these three bits can exclude an entry. A mask of 0 leaves out 2 + 4 + 16 = 22,
  // faDirectory leaves out 6, and faAnyFile leaves out nothing.
  state_->leftOut = (faHidden | faSysFile | faDirectory) & ~attributeMask;
  state_->details = details;
}

FileFinder::FileFinder(const std::string& directory, const std::string& mask,
                       uint16_t attributeMask, Details details)
    : FileFinder(OpenDirectory(directory.c_str()), mask, attributeMask, details) {}

// A parent that is not open passes its own code on, so the cause is not lost further down. A
// parent whose listing broke off still has its descriptor, and its subdirectories can be opened.
FileFinder::FileFinder(const FileFinder& parent, const std::string& name, const std::string& mask,
                       uint16_t attributeMask, Details details)
    : FileFinder(parent.fd() >= 0
                     ? OpenLevel(parent.fd(), name)
                     : Opened{-1, parent.error() ? parent.error() : kErrorPathNotFound},
                 mask, attributeMask, details) {}

FileFinder FileFinder::Below(const std::string& root, std::string_view relative,
                             const std::string& mask, uint16_t attributeMask, Details details) {
  // An empty root stands for the working directory.
  Opened opened = OpenDirectory(root.empty() ? "." : root.c_str());
  // Each round takes one level off the front: "a/b/" gives "a", then "b", then ends on the empty
  // rest. A failed level leaves -1 in `opened`, which ends the walk and carries its code into the
  // finder.
  while (opened.first >= 0 && !relative.empty()) {
    const size_t slash = relative.find('/');
    const std::string level(relative.substr(0, slash));
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    // Doubled slashes and "." stay in the same directory.
    if (level.empty() || level == ".") continue;
    const Opened next = OpenLevel(opened.first, level);
    // The parent may be closed only after the child was opened from it; at most two descriptors
    // are held at a time.
    close(opened.first);
    opened = next;
  }
  return FileFinder(opened, mask, attributeMask, details);
}

FileFinder::~FileFinder() {
  // A finder that was moved from has no state.
  if (state_ && state_->dir) closedir(state_->dir);
}

FileFinder::FileFinder(FileFinder&&) noexcept = default;

// Stays true after a listing broke off; only error() tells of that.
bool FileFinder::opened() const { return state_->dir != nullptr; }

int32_t FileFinder::error() const { return state_->error; }

// The stream keeps ownership: the caller must not close this descriptor or use it after the finder
// is gone.
int FileFinder::fd() const { return state_->dir ? dirfd(state_->dir) : -1; }

bool FileFinder::next(FileEntry& entry) {
  if (!state_->dir || state_->error != 0) return false;
  const int dirFd = dirfd(state_->dir);
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end. It
    // is cleared before each read because fstatat below may have set it.
    errno = 0;
    const dirent* found = ReadEntry(state_->dir);
    if (!found) {
      // The end of the listing, or a read error: then its entries are not all known.
      if (errno != 0) state_->error = ErrorCodeFromErrno(errno);
      return false;
    }
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    // Tested before the entry is examined, so names outside the mask cost no system call.
    if (!NameMatchesMask(found->d_name, state_->mask)) continue;

    struct stat st;
    uint16_t attributes;
    EntryKind kind;
    int32_t error = 0;
    bool examined = false;
    // Directories and entries of unknown type are examined even with KindsOnly.
    const bool listingTells = found->d_type != DT_UNKNOWN && found->d_type != DT_DIR;
    if (state_->details == Details::KindsOnly && listingTells) {
      // Zeroed because size and identity are taken from it below.
      st = {};
      attributes = (found->d_type == DT_REG ? faArchive : 0) | (IsHiddenName(name) ? faHidden : 0);
      kind = KindOfListed(found->d_type);
    } else if (fstatat(dirFd, found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      attributes = AttributesOf(st, name);
      kind = KindOf(st.st_mode);
      examined = true;
    } else if (errno == ENOENT) {
      continue;  // removed since it was listed
    } else {
      // Listed but not examinable: the caller decides what that means for the entry.
      error = ErrorCodeFromErrno(errno);
      st = {};
      attributes = (found->d_type == DT_DIR ? faDirectory : 0) |
                   (found->d_type == DT_REG ? faArchive : 0) | (IsHiddenName(name) ? faHidden : 0);
      kind = KindOfListed(found->d_type);
    }
    // Applies to unexaminable entries too. One of unknown type carries no directory bit, so
    // leaving out directories does not drop it.
    if (attributes & state_->leftOut) continue;

    // The name is copied because the next readdir may overwrite its buffer.
    entry.name.assign(name);
    entry.attributes = attributes;
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.writeTimeNs = examined ? InstantOfTime(st.st_mtim) : 0;
    entry.changeTimeNs = examined ? InstantOfTime(st.st_ctim) : 0;
    entry.kind = kind;
    entry.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    entry.error = error;
    return true;
  }
}

// ------------------------------------------------------------ entries and attributes

bool FileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) { return IsDirectoryFollowingLinks(path); }

bool FolderMissing(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  // A dangling link gives ENOENT and a circle of links ELOOP; other errors, such as EACCES, leave
  // the question open.
  return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
}

bool IsBareFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  struct statx sx;
  bool bare = statx(fd, "", AT_EMPTY_PATH, STATX_INO, &sx) == 0;
  // The mount-root bit means something only where the kernel lists it in the attributes mask;
  // otherwise the device comparison decides.
  if (bare && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
    bare = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0;
  } else if (bare) {
    // Without the kernel's word: a mounted file system's root lies on another device
    // than the folder above it, or is the top of all.
    struct stat self, parent;
    // The top directory is its own "..", so equal inodes mark it as a root.
    bare = fstat(fd, &self) == 0 && fstatat(fd, "..", &parent, 0) == 0 &&
           self.st_dev == parent.st_dev && self.st_ino != parent.st_ino;
  }
  // Stops at the first entry other than "." and "..", so a large directory is not read through.
  while (bare) {
    errno = 0;
    const dirent* found = readdir(dir);
    if (!found) {
      bare = errno == 0;  // a listing that failed tells nothing
      break;
    }
    const std::string_view name = found->d_name;
    bare = name == "." || name == "..";
  }
  // Closes fd as well, which the stream took over.
  closedir(dir);
  return bare;
}

bool IdentityOf(const std::string& path, bool followLinks, FileIdentity& identity) {
  struct stat st;
  // On failure `identity` keeps its former value.
  if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return false;
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

int GetFileAttributes(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return -1;
  return AttributesOf(st, LastComponent(path));
}

bool SetFileAttributes(const std::string& path, uint16_t attributes) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return (attributes & faReadOnly) == 0;  // a link is never read-only
  // Includes set-user-ID, set-group-ID and sticky, so the change leaves them in place. Setting
  // read-only turns 0644 into 0444; clearing it turns 0444 back into 0644, but 0666 does not
  // regain its group and other write bits.
  const mode_t permissions = st.st_mode & 07777;
  const mode_t wanted = (attributes & faReadOnly)
                            ? permissions & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                            : permissions | S_IWUSR;
  // Without a change no chmod is made, which would renew the change time and fail for a user who
  // does not own the file.
  if (wanted == permissions) return true;
  // Should a link have taken the entry's place since lstat, its target is not changed.
  return fchmodat(AT_FDCWD, path.c_str(), wanted, AT_SYMLINK_NOFOLLOW) == 0;
}

// ------------------------------------------------------------------------ paths

std::string ResolvedPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path whole = fs::path(path).lexically_normal();
  if (whole.is_relative()) whole = (fs::current_path(ignored) / whole).lexically_normal();
  if (whole.filename().empty()) whole = whole.parent_path();  // a trailing "/"
  // The longest part that exists is resolved; what follows it is appended as written.
  fs::path existing = whole;
  fs::path rest;
  // Moves one level at a time from `existing` to the front of `rest` until realpath succeeds. If
  // "/a" is a link to "/b" and "/a/x/y" does not exist, `rest` grows to "x/y/" and the result is
  // "/b/x/y".
  for (;;) {
    char resolved[PATH_MAX];
    if (realpath(existing.c_str(), resolved)) {
      whole = (fs::path(resolved) / rest).lexically_normal();
      // Joining with an empty `rest` leaves a trailing "/", which is removed here.
      if (whole.filename().empty()) whole = whole.parent_path();
      break;
    }
    // Nothing is left to shorten; the path stays in its plain form.
    if (!existing.has_relative_path()) break;
    rest = existing.filename() / rest;
    existing = existing.parent_path();
  }
  return whole.string();
}

// ------------------------------------------------------------ directories, deleting

namespace {

// Tries the deepest level first and climbs only on ENOENT. With only "/a" there, "/a/b/c" fails,
// "/a/b" is made, then "/a/b/c" is tried again. Levels already made stay when a later one fails.
int MakeDirectoryLevels(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return 0;
  int err = errno;
  if (err == ENOENT) {
    const std::string parent = ParentOf(path);
    if (parent == path || parent == ".") return ErrorCodeFromErrno(ENOENT, true);
    if (const int code = MakeDirectoryLevels(parent)) return code;
    if (mkdir(path.c_str(), 0777) == 0) return 0;
    err = errno;
  }
  // Also reached when another process made the directory in the meantime, which counts as success.
  if (err == EEXIST) {
    // Another entry of that name: fine when it is a directory or a link to one.
    return IsDirectoryFollowingLinks(path) ? 0 : ErrorCodeFromErrno(ENOTDIR);
  }
  return ErrorCodeFromErrno(err, err == ENOENT);
}

}  // namespace

int CreateDirectories(const std::string& path) {
  if (path.empty()) return ErrorCodeFromErrno(ENOENT, true);
  // Asked first, so that an existing directory succeeds whatever mkdir would report for it, as on
  // a read-only file system.
  if (IsDirectoryFollowingLinks(path)) return 0;
  return MakeDirectoryLevels(path);
}

// A link is removed itself; what it points to stays.
int DeleteFileAt(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : ErrorCodeFromErrno(errno, errno == ENOTDIR);
}

int RemoveEmptyDirectory(const std::string& path) {
  return rmdir(path.c_str()) == 0 ? 0 : ErrorCodeFromErrno(errno, errno == ENOTDIR);
}

}  // namespace platform
