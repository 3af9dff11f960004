#include "shared/platform/fileservices.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"
#include "shared/platform/filetime.h"
#include "shared/platform/tempname.h"

namespace {

bool IsHiddenName(std::string_view name) {
  return name.starts_with('.') && name != "." && name != "..";
}

// The last level of a path, trailing "/" ignored.
std::string_view LastComponent(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The directory part of a path without its trailing "/"; "/" for entries of the root
// and "." for a bare name.
std::string ParentOf(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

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

}  // namespace

// ---------------------------------------------------------------- enumeration

bool NameMatchesMask(const char* name, const std::string& mask) {
  return mask == "*.*" || mask == "*" || fnmatch(mask.c_str(), name, 0) == 0;
}

struct FileFinder::State {
  DIR* dir = nullptr;
  std::string mask;
  uint16_t leftOut = 0;  // attribute bits whose entries are not returned
};

FileFinder::FileFinder(const std::string& directory, const std::string& mask,
                       uint16_t attributeMask)
    : state_(std::make_unique<State>()) {
  state_->dir = opendir(directory.c_str());
  state_->mask = mask;
  state_->leftOut = (faHidden | faSysFile | faDirectory) & ~attributeMask;
}

FileFinder::~FileFinder() {
  if (state_->dir) closedir(state_->dir);
}

bool FileFinder::opened() const { return state_->dir != nullptr; }

bool FileFinder::next(FileEntry& entry) {
  if (!state_->dir) return false;
  const int dirFd = dirfd(state_->dir);
  // A read error ends the listing like its end.
  while (const dirent* found = readdir(state_->dir)) {
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    if (!NameMatchesMask(found->d_name, state_->mask)) continue;

    struct stat st;
    uint16_t attributes;
    if (fstatat(dirFd, found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      attributes = AttributesOf(st, name);
    } else if (errno == ENOENT) {
      continue;  // removed since it was listed
    } else {
      // Listed but not examinable (a directory without search permission): the entry
      // is reported with what the listing knows, so a later access reports the error.
      st = {};
      attributes = (found->d_type == DT_DIR ? faDirectory : 0) |
                   (found->d_type == DT_REG ? faArchive : 0) | (IsHiddenName(name) ? faHidden : 0);
    }
    if (attributes & state_->leftOut) continue;

    entry.name.assign(name);
    entry.attributes = attributes;
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.packedTime = PackedFileTime(st.st_mtime);
    return true;
  }
  return false;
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

int GetFileAttributes(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return -1;
  return AttributesOf(st, LastComponent(path));
}

bool SetFileAttributes(const std::string& path, uint16_t attributes) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return (attributes & faReadOnly) == 0;  // a link is never read-only
  const mode_t permissions = st.st_mode & 07777;
  const mode_t wanted = (attributes & faReadOnly)
                            ? permissions & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                            : permissions | S_IWUSR;
  if (wanted == permissions) return true;
  return fchmodat(AT_FDCWD, path.c_str(), wanted, AT_SYMLINK_NOFOLLOW) == 0;
}

// ------------------------------------------------------------ directories, deleting

namespace {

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
  if (err == EEXIST) {
    // Another entry of that name: fine when it is a directory or a link to one.
    return IsDirectoryFollowingLinks(path) ? 0 : ErrorCodeFromErrno(ENOTDIR);
  }
  return ErrorCodeFromErrno(err, err == ENOENT);
}

}  // namespace

int CreateDirectories(const std::string& path) {
  if (path.empty()) return ErrorCodeFromErrno(ENOENT, true);
  if (IsDirectoryFollowingLinks(path)) return 0;
  return MakeDirectoryLevels(path);
}

int DeleteFileAt(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : ErrorCodeFromErrno(errno, errno == ENOTDIR);
}

int RemoveEmptyDirectory(const std::string& path) {
  return rmdir(path.c_str()) == 0 ? 0 : ErrorCodeFromErrno(errno, errno == ENOTDIR);
}

// --------------------------------------------------------------------- copying

namespace {

// The code for a source that could not be examined: "path not found" when its
// directory is missing too.
int SourceErrorCode(const std::string& source, int err) {
  if (err == ENOENT)
    return ErrorCodeFromErrno(ENOENT, !IsDirectoryFollowingLinks(ParentOf(source)));
  return ErrorCodeFromErrno(err, err == ENOTDIR);
}

bool ReportsUnsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL || err == ENOTTY;
}

// Copies the rest of the source with read and write; 0 or an errno value.
int CopyByReadWrite(int source, int target) {
  constexpr size_t kBufferSize = size_t{1} << 20;
  static std::vector<char> buffer(kBufferSize);
  for (;;) {
    const ssize_t got = read(source, buffer.data(), buffer.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (const int err = WriteAll(target, buffer.data(), static_cast<size_t>(got))) return err;
  }
}

// Copies the content: a reflink clone where the file system can share the data,
// else the kernel's in-place copy, else read and write. 0 or an errno value.
int CopyData(int source, int target, const struct stat& st) {
  // Pseudo files report size 0 and still have content: only reading finds it.
  if (st.st_size == 0) return CopyByReadWrite(source, target);
  if (ioctl(target, FICLONE, source) == 0) return 0;

  off_t copied = 0;
  while (copied < st.st_size) {
    const ssize_t done = copy_file_range(source, nullptr, target, nullptr,
                                         static_cast<size_t>(st.st_size - copied), 0);
    if (done > 0) {
      copied += done;
    } else if (done == 0) {
      // The file shrank; or a file system that copies nothing this way.
      return copied == 0 ? CopyByReadWrite(source, target) : 0;
    } else if (errno == EINTR) {
      continue;
    } else if (ReportsUnsupported(errno)) {
      return CopyByReadWrite(source, target);  // continues where the kernel stopped
    } else {
      return errno;
    }
  }
  return 0;
}

// Moves the finished temporary entry to the target; 0 or an errno value.
int MoveIntoPlace(const std::string& temp, const std::string& target, bool overwrite,
                  TempEntryGuard& guard) {
  if (overwrite) {
    if (rename(temp.c_str(), target.c_str()) != 0) return errno;
    guard.release();
    return 0;
  }
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    guard.release();
    return 0;
  }
  if (!ReportsUnsupported(errno)) return errno;
  // Without an exclusive rename a hard link refuses an existing name as well; the
  // guard then removes the temporary name.
  return link(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int CodeOfTargetError(int err) { return err == 0 ? 0 : ErrorCodeFromErrno(err, err == ENOENT); }

int CopyRegularFile(const std::string& source, const std::string& target, bool overwrite) {
  // Non-blocking: should a FIFO have taken the file's place since it was examined, the
  // open does not hang.
  FdGuard in(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.get() < 0) return SourceErrorCode(source, errno);
  struct stat st;
  if (fstat(in.get(), &st) != 0) return ErrorCodeFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kErrorSharingViolation;  // replaced while being copied

  int outFd = -1;
  std::string temp;
  int err = CreateAtTempName(target, temp, [&](const std::string& name) {
    outFd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return outFd < 0 ? errno : 0;
  });
  if (err != 0) return CodeOfTargetError(err);
  TempEntryGuard guard(temp);
  FdGuard out(outFd);

  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  err = CopyData(in.get(), outFd, st);
  if (err == 0 && fchmod(outFd, st.st_mode & 0777) != 0) err = errno;
  if (err == 0 && futimens(outFd, times) != 0) err = errno;
  const int closeErr = out.close();
  if (err == 0) err = closeErr;
  if (err == 0) err = MoveIntoPlace(temp, target, overwrite, guard);
  return CodeOfTargetError(err);
}

int CopySymbolicLink(const std::string& source, const std::string& target, bool overwrite,
                     const struct stat& st) {
  std::string content(static_cast<size_t>(st.st_size) + 1, '\0');
  for (;;) {
    const ssize_t length = readlink(source.c_str(), content.data(), content.size());
    if (length < 0) return SourceErrorCode(source, errno);
    if (static_cast<size_t>(length) < content.size()) {
      content.resize(static_cast<size_t>(length));
      break;
    }
    content.resize(content.size() * 2);  // the link changed or reports no size
  }

  std::string temp;
  int err = CreateAtTempName(target, temp, [&](const std::string& name) {
    return symlink(content.c_str(), name.c_str()) == 0 ? 0 : errno;
  });
  if (err != 0) return CodeOfTargetError(err);
  TempEntryGuard guard(temp);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (utimensat(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) err = errno;
  if (err == 0) err = MoveIntoPlace(temp, target, overwrite, guard);
  return CodeOfTargetError(err);
}

// FIFOs, sockets and devices: a new node of the same kind, never opened.
int CopyNode(const std::string& target, bool overwrite, const struct stat& st) {
  std::string temp;
  int err = CreateAtTempName(target, temp, [&](const std::string& name) {
    return mknod(name.c_str(), (st.st_mode & S_IFMT) | 0600, st.st_rdev) == 0 ? 0 : errno;
  });
  if (err != 0) return CodeOfTargetError(err);
  TempEntryGuard guard(temp);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (chmod(temp.c_str(), st.st_mode & 0777) != 0) err = errno;
  if (err == 0 && utimensat(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) err = errno;
  if (err == 0) err = MoveIntoPlace(temp, target, overwrite, guard);
  return CodeOfTargetError(err);
}

}  // namespace

int CopyFileContents(const std::string& source, const std::string& target, bool overwrite) {
  struct stat st;
  if (lstat(source.c_str(), &st) != 0) return SourceErrorCode(source, errno);
  struct stat existing;
  if (!overwrite && lstat(target.c_str(), &existing) == 0) return kErrorFileExists;
  if (S_ISREG(st.st_mode)) return CopyRegularFile(source, target, overwrite);
  if (S_ISLNK(st.st_mode)) return CopySymbolicLink(source, target, overwrite, st);
  if (S_ISDIR(st.st_mode)) return kErrorAccessDenied;  // a directory is no file to copy
  return CopyNode(target, overwrite, st);
}
