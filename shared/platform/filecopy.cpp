#include "shared/platform/filecopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/targetdirectory.h"
#include "shared/platform/tempname.h"
#include "shared/platform/textfile.h"
#include "shared/platform/xattrs.h"

namespace platform {

namespace {

std::function<void()> copyStepHook;
std::function<int(int)> flushForTesting;

void CopyStepDone() {
  if (copyStepHook) copyStepHook();
}

bool ReportsUnsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL || err == ENOTTY;
}

// The two file systems cannot share data at all (EINVAL may concern one file only).
bool CloneImpossible(int err) {
  return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == ENOTTY;
}

// Where the system calls find the source: by its path (directoryFd AT_FDCWD, name the
// path), or by its name in its open directory, so that no link on the way is followed.
struct SourceAt {
  const std::string& path;  // for the texts
  int directoryFd;
  const char* name;
};

SourceAt LocateSource(const std::string& source, int sourceDirectoryFd) {
  if (sourceDirectoryFd < 0) return {source, AT_FDCWD, source.c_str()};
  const size_t slash = source.rfind('/');
  return {source, sourceDirectoryFd, source.c_str() + (slash == std::string::npos ? 0 : slash + 1)};
}

// The result for a source that could not be examined: "path not found" when its
// directory is missing too.
CopyResult SourceFailure(const SourceAt& at, int err) {
  if (err != ENOENT) return {ErrorCodeFromErrno(err, err == ENOTDIR), CopySide::kSource};
  if (at.directoryFd != AT_FDCWD)
    return {kErrorFileNotFound, CopySide::kSource};  // its directory is open
  const std::string& source = at.path;
  const size_t slash = source.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : source.substr(0, slash));
  return {ErrorCodeFromErrno(ENOENT, !FolderExists(directory)), CopySide::kSource};
}

CopyResult TargetFailure(int err) {
  return {err == 0 ? 0 : ErrorCodeFromErrno(err, err == ENOENT)};
}

// An errno value and the side it concerns.
struct Fault {
  int err = 0;
  CopySide side = CopySide::kTarget;
};

Fault ReadFault(int err) { return {err, CopySide::kSource}; }
Fault WriteFault(int err) { return {err, CopySide::kTarget}; }

CopyResult ResultOf(const Fault& fault) {
  if (fault.side == CopySide::kSource) return {ErrorCodeFromErrno(fault.err), CopySide::kSource};
  return TargetFailure(fault.err);
}

// Making the entry `name` in the directory failed: a name the file system refuses is
// told apart from the other failures.
CopyResult MakeFailure(int dirFd, int err) {
  return RefusesName(dirFd, err) ? CopyResult{kErrorInvalidName} : TargetFailure(err);
}

// ------------------------------------------------------------------------- content

// Copies [offset, end) with read and write, or to the end of the file when it
// reports no size (end < 0).
Fault CopyRangeByReadWrite(int source, int target, off_t offset, off_t end) {
  constexpr size_t kBufferSize = size_t{1} << 20;
  static std::vector<char> buffer(kBufferSize);
  while (end < 0 || offset < end) {
    const size_t wanted =
        end < 0 ? buffer.size() : std::min(buffer.size(), static_cast<size_t>(end - offset));
    const ssize_t got = pread(source, buffer.data(), wanted, offset);
    if (got == 0) return {};  // the file shrank: the check after the copy sees it
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadFault(errno);
    }
    for (size_t written = 0; written < static_cast<size_t>(got);) {
      const ssize_t done = pwrite(target, buffer.data() + written,
                                  static_cast<size_t>(got) - written, offset + written);
      if (done < 0) {
        if (errno == EINTR) continue;
        return WriteFault(errno);
      }
      written += static_cast<size_t>(done);
    }
    offset += got;
    CopyStepDone();
  }
  return {};
}

// Failures of the in-place copy that can only be the target's.
bool TargetRefuses(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// Copies [offset, end) with the kernel's in-place copy, else read and write.
Fault CopyRange(int source, int target, off_t offset, off_t end) {
  while (offset < end) {
    loff_t in = offset, out = offset;
    const ssize_t done =
        copy_file_range(source, &in, target, &out, static_cast<size_t>(end - offset), 0);
    if (done > 0) {
      offset += done;
      CopyStepDone();
    } else if (done == 0) {
      // The file shrank; or a file system that copies nothing this way.
      return offset == 0 ? CopyRangeByReadWrite(source, target, offset, end) : Fault{};
    } else if (errno == EINTR) {
      continue;
    } else if (TargetRefuses(errno)) {
      return WriteFault(errno);
    } else {
      // Unsupported here, or a failure of either side: reading and writing go on
      // from here, and tell which side fails.
      return CopyRangeByReadWrite(source, target, offset, end);
    }
  }
  return {};
}

// Copies only the data of a file with holes, so the holes stay holes.
Fault CopySparse(int source, int target, off_t size) {
  for (off_t position = 0; position < size;) {
    const off_t data = lseek(source, position, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;                         // only a hole is left
      return CopyRange(source, target, position, size);  // no hole finding here
    }
    if (data >= size) break;
    off_t hole = lseek(source, data, SEEK_HOLE);
    if (hole < 0) return ReadFault(errno);
    hole = std::min(hole, size);
    if (const Fault fault = CopyRange(source, target, data, hole); fault.err != 0) return fault;
    position = hole;
  }
  return ftruncate(target, size) == 0 ? Fault{} : WriteFault(errno);
}

// Pairs of file systems (source, target) that cannot share data: asking once is enough.
struct DevicePair {
  dev_t source = 0, target = 0;
  bool operator==(const DevicePair&) const = default;
};
DevicePair noClone{static_cast<dev_t>(-1), static_cast<dev_t>(-1)};

// A clone where the file systems can share the data, else the data copied.
Fault CopyContent(int source, int target, const struct stat& st, dev_t targetDevice) {
  // Pseudo files report size 0 and still have content: only reading finds it.
  if (st.st_size == 0) return CopyRangeByReadWrite(source, target, 0, -1);
  const DevicePair devices{st.st_dev, targetDevice};
  if (devices != noClone) {
    if (ioctl(target, FICLONE, source) == 0) {
      CopyStepDone();
      return {};
    }
    if (CloneImpossible(errno)) noClone = devices;
  }
  // Fewer allocated blocks than the size: the file has holes.
  if (st.st_blocks * 512 < st.st_size) return CopySparse(source, target, st.st_size);
  return CopyRange(source, target, 0, st.st_size);
}

// The process's umask, read once from /proc (asking umask() would change it for a
// moment); -1 when unknown.
int ProcessUmask() {
  static const int mask = [] {
    std::string status;
    if (!ReadFileBytes("/proc/self/status", status)) return -1;
    const size_t at = status.find("\nUmask:");
    if (at == std::string::npos) return -1;
    return static_cast<int>(std::strtol(status.c_str() + at + 7, nullptr, 8));
  }();
  return mask;
}

bool SameSizeAndTime(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// ------------------------------------------------------------------- the new entry

// Entries that no hard link can stand for (a file system without them).
bool RefusesLinks(int err) { return err == EPERM || err == ENOSYS || err == EOPNOTSUPP; }

// Puts the finished entry `temp` of the directory in place as `name`; 0 or an errno
// value. Without overwrite a name that exists is never replaced (EEXIST).
int RenameIntoPlace(int dirFd, const std::string& temp, const char* name, bool overwrite,
                    TempEntryGuard& guard) {
  if (overwrite) {
    if (renameat(dirFd, temp.c_str(), dirFd, name) != 0) return errno;
    guard.release();
    return 0;
  }
  if (renameat2(dirFd, temp.c_str(), dirFd, name, RENAME_NOREPLACE) == 0) {
    guard.release();
    return 0;
  }
  if (!ReportsUnsupported(errno)) return errno;
  // Without an exclusive rename a hard link refuses an existing name as well; the
  // guard then removes the temporary name.
  if (linkat(dirFd, temp.c_str(), dirFd, name, 0) == 0) return 0;
  if (!RefusesLinks(errno)) return errno;
  // Neither (exFAT through FUSE, sshfs, many shares): the name is looked up right
  // before a plain rename. What stays open is the moment between the two: an entry
  // made under the name in just that moment would be replaced.
  struct stat existing;
  if (fstatat(dirFd, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  if (renameat(dirFd, temp.c_str(), dirFd, name) != 0) return errno;
  guard.release();
  return 0;
}

// Gives the unnamed file `fd` the name in the directory; 0 or an errno value (EEXIST
// when the name is taken). The descriptor itself is linked where the kernel lets the
// file's opener do so (Linux 6.10 on; before, only with a privilege): that needs no walk
// of a path through /proc, which costs about as much as the rest of putting a file in
// place.
int LinkUnnamed(int fd, int dirFd, const char* name) {
  static bool descriptorRefused = false;
  if (!descriptorRefused) {
    if (linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
    descriptorRefused = true;
  }
  char procPath[32];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, procPath, dirFd, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// The copy's file while it is written, gone on destruction unless put in place. It is
// an unnamed file (O_TMPFILE), so that a process killed while it copies leaves nothing
// behind: a new name is linked in when the file is complete; a name to replace gets a
// hidden temporary name only then, right before the rename over it. A file system
// without unnamed files gets the hidden name from the start.
class NewFile {
 public:
  NewFile(int dirFd, const std::string& name, bool replacing, mode_t mode)
      : dirFd_(dirFd), name_(name), replacing_(replacing) {
    fd_ = openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) return;
    // EISDIR: a kernel that knows no O_TMPFILE takes it for O_DIRECTORY.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error_ = errno;
      return;
    }
    error_ = CreateAtTempName(name, temp_, [&](const std::string& temp) {
      fd_ = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      return fd_ < 0 ? errno : 0;
    });
    if (error_ == 0) tempGuard_.emplace(temp_, dirFd);
  }
  ~NewFile() {
    if (fd_ >= 0) close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int error() const { return error_; }
  int fd() const { return fd_; }

  // Closes the file (a network file system may report a failed write only here) and
  // puts it in place; 0 or an errno value.
  int PutInPlace(bool overwrite) {
    if (temp_.empty()) return LinkInPlace(overwrite);
    const int closed = close(std::exchange(fd_, -1));
    if (closed != 0 && errno != EINTR) return errno;
    return RenameIntoPlace(dirFd_, temp_, name_.c_str(), overwrite, *tempGuard_);
  }

 private:
  int LinkInPlace(bool overwrite) {
    int err = replacing_ && overwrite ? EEXIST : LinkUnnamed(fd_, dirFd_, name_.c_str());
    if (err == EEXIST && overwrite) {
      // Replacing (or made meanwhile) needs a name to rename over it.
      std::string temp;
      err = CreateAtTempName(name_, temp, [&](const std::string& name) {
        return LinkUnnamed(fd_, dirFd_, name.c_str());
      });
      if (err == 0) {
        TempEntryGuard guard(temp, dirFd_);
        err = RenameIntoPlace(dirFd_, temp, name_.c_str(), true, guard);
      }
    }
    const int closed = close(std::exchange(fd_, -1));
    if (err == 0 && closed != 0 && errno != EINTR) err = errno;
    return err;
  }

  int dirFd_;
  std::string name_;
  bool replacing_;
  int fd_ = -1;
  int error_ = 0;
  std::string temp_;
  std::optional<TempEntryGuard> tempGuard_;
};

// ------------------------------------------------------------------ kinds of source

// An entry made in the directory has the source's owner and group already.
bool OwnedAsMade(const struct stat& source, const TargetDirectory& directory) {
  return source.st_uid == directory.newOwner && source.st_gid == directory.newGroup;
}

CopyResult CopyRegularFile(const SourceAt& source, const TargetDirectory& directory,
                           const std::string& name, bool overwrite, bool replacing) {
  // Non-blocking: should a FIFO have taken the file's place since it was examined, the
  // open does not hang.
  FdGuard in(openat(source.directoryFd, source.name,
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.get() < 0) return SourceFailure(source, errno);
  struct stat before;
  if (fstat(in.get(), &before) != 0) return ResultOf(ReadFault(errno));
  // Replaced meanwhile: the source changed during its copy.
  if (!S_ISREG(before.st_mode)) return {kErrorSharingViolation, CopySide::kSource};

  // Made with its final permission bits, so no chmod is needed unless the umask or
  // an inherited ACL takes some away.
  const mode_t mode = before.st_mode & 0777;
  NewFile out(directory.fd, name, replacing, mode);
  if (out.error() != 0) return MakeFailure(directory.fd, out.error());

  Fault fault = CopyContent(in.get(), out.fd(), before, static_cast<dev_t>(directory.device));
  CopiedAttributes copied;
  if (fault.err == 0) {
    const int err = CopyExtendedAttributes(in.get(), out.fd(), copied);
    fault = copied.readFailed ? ReadFault(err) : WriteFault(err);
  }
  if (fault.err == 0 && !copied.accessAcl && directory.inheritsAcl)
    fault = WriteFault(RemoveAccessAcl(out.fd()));
  if (fault.err == 0 && directory.traits.keepsOwners && !OwnedAsMade(before, directory) &&
      fchown(out.fd(), before.st_uid, before.st_gid) != 0)
    fault = WriteFault(errno);
  const int mask = ProcessUmask();
  const bool modeKept = !directory.inheritsAcl && mask >= 0 && (mode & ~mode_t(mask)) == mode;
  // A file system without permissions (FAT) may refuse the change: the copy has the
  // bits it allows.
  if (fault.err == 0 && !modeKept && directory.traits.keepsModes && fchmod(out.fd(), mode) != 0)
    fault = WriteFault(errno);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  if (fault.err == 0 && futimens(out.fd(), times) != 0) fault = WriteFault(errno);
  if (fault.err != 0) return ResultOf(fault);

  struct stat after;
  if (fstat(in.get(), &after) != 0) return ResultOf(ReadFault(errno));
  if (!SameSizeAndTime(before, after)) return {kErrorSharingViolation, CopySide::kSource};
  return TargetFailure(out.PutInPlace(overwrite));
}

CopyResult CopySymbolicLink(const SourceAt& source, const TargetDirectory& directory,
                            const std::string& name, bool overwrite, const struct stat& st) {
  std::string content(static_cast<size_t>(st.st_size) + 1, '\0');
  for (;;) {
    const ssize_t length =
        readlinkat(source.directoryFd, source.name, content.data(), content.size());
    if (length < 0) return SourceFailure(source, errno);
    if (static_cast<size_t>(length) < content.size()) {
      content.resize(static_cast<size_t>(length));
      break;
    }
    content.resize(content.size() * 2);  // the link changed or reports no size
  }

  std::string temp;
  int err = CreateAtTempName(name, temp, [&](const std::string& tempName) {
    return symlinkat(content.c_str(), directory.fd, tempName.c_str()) == 0 ? 0 : errno;
  });
  if (RefusesLinks(err)) return {kErrorLinkNotStored};
  if (err != 0) return MakeFailure(directory.fd, err);
  TempEntryGuard guard(temp, directory.fd);
  if (directory.traits.keepsOwners && !OwnedAsMade(st, directory) &&
      fchownat(directory.fd, temp.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
    err = errno;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (err == 0 && utimensat(directory.fd, temp.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    err = errno;
  if (err == 0) err = RenameIntoPlace(directory.fd, temp, name.c_str(), overwrite, guard);
  return TargetFailure(err);
}

// The file's directory below the root and its name.
std::pair<std::string_view, std::string> SplitRelative(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), std::string(relative)};
  return {relative.substr(0, slash), std::string(relative.substr(slash + 1))};
}

CopyResult CopyIntoDirectory(const SourceAt& source, const struct stat& st,
                             const TargetDirectory& directory, const std::string& name,
                             bool overwrite, bool refuseReadOnly) {
  // Where the file system folds names, the name may stand for another entry, whose
  // copy is never replaced by this one.
  const bool folds = directory.traits.foldsNames;
  if (folds) {
    bool taken = false;
    std::string other;
    if (const int err = FindNameTakenByAnother(directory, name, taken, other))
      return TargetFailure(err);
    if (taken) return {kErrorNameTaken, CopySide::kTarget, other};
  }
  // In a directory the session made, a name is taken only by another copy of the
  // session (two rows into one directory); putting the copy in place sees that.
  struct stat existing;
  const bool exists = (!directory.made || folds || refuseReadOnly || !overwrite) &&
                      fstatat(directory.fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (refuseReadOnly && !S_ISLNK(existing.st_mode) && (existing.st_mode & S_IWUSR) == 0)
      return {kErrorWriteProtect};
    if (!overwrite) return {kErrorFileExists};
  }
  const CopyResult result = S_ISREG(st.st_mode)
                                ? CopyRegularFile(source, directory, name, overwrite, exists)
                                : CopySymbolicLink(source, directory, name, overwrite, st);
  if (folds && result.code == 0) NoteNamePlaced(name);
  return result;
}

}  // namespace

CopyResult CopyFileBelowRoot(const std::string& sourcePath, int sourceDirectoryFd,
                             const std::string& root, const std::string& relative, bool overwrite,
                             bool refuseReadOnly) {
  const SourceAt source = LocateSource(sourcePath, sourceDirectoryFd);
  struct stat st;
  if (fstatat(source.directoryFd, source.name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return SourceFailure(source, errno);
  // Directories, FIFOs, sockets and devices are no files to copy.
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return {kErrorAccessDenied, CopySide::kSource};
  const auto [directoryPath, name] = SplitRelative(relative);
  if (name.empty() || name == "." || name == "..") return {kErrorAccessDenied};

  CopyResult result;
  for (int attempt = 0; attempt < 2; ++attempt) {
    TargetDirectory directory;
    result = {OpenTargetDirectory(root, directoryPath, sourcePath, directory)};
    if (result.code == 0)
      result = CopyIntoDirectory(source, st, directory, name, overwrite, refuseReadOnly);
    // A directory kept open from an earlier copy that has been removed since: once more
    // from the root.
    if (result.code == 0 || !TargetDirectoryRemoved(directory)) break;
    ForgetTargetDirectory();
  }
  EndTargetDirectoryUse();
  return result;
}

int MakeDirectoryBelowRoot(const std::string& root, const std::string& relative,
                           const std::string& sourceDirectory) {
  // The levels mirror the directories above a file in the source directory.
  const std::string fileInSource = sourceDirectory + (sourceDirectory.ends_with('/') ? "." : "/.");
  TargetDirectory directory;
  const int code = OpenTargetDirectory(root, relative, fileInSource, directory);
  EndTargetDirectoryUse();
  return code;
}

int FlushFileSystems(const std::vector<std::string>& directories, std::string& failedDirectory) {
  std::vector<dev_t> flushed;
  for (const std::string& directory : directories) {
    FdGuard fd(
        open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    int err = fd.get() < 0 || fstat(fd.get(), &st) != 0 ? errno : 0;
    if (err == 0 && std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end()) continue;
    if (err == 0)
      err = flushForTesting ? flushForTesting(fd.get()) : (syncfs(fd.get()) == 0 ? 0 : errno);
    if (err != 0) {
      failedDirectory = directory;
      return ErrorCodeFromErrno(err, err == ENOENT);
    }
    flushed.push_back(st.st_dev);
  }
  return 0;
}

void SetCopyStepHookForTesting(std::function<void()> hook) { copyStepHook = std::move(hook); }

void SetFileSystemFlushForTesting(std::function<int(int fd)> flush) {
  flushForTesting = std::move(flush);
}

}  // namespace platform
