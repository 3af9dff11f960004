#include "shared/platform/treewalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/platform/fdguard.h"
#include "shared/platform/fileservices.h"

namespace platform {

namespace {

// Directory descriptors kept open below the top; deeper trees reopen through "..".
constexpr size_t kOpenLevels = 16;

struct DirectoryFacts {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  bool mountRoot = false;

  bool SameDirectory(const DirectoryFacts& other) const {
    return device == other.device && inode == other.inode;
  }
};

bool FactsOf(int fd, DirectoryFacts& facts) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MODE | STATX_INO, &sx) != 0) return false;
  facts.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  facts.inode = sx.stx_ino;
  facts.mode = sx.stx_mode & 07777;
  facts.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                    (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  return true;
}

struct Entry {
  std::string name;
  unsigned char type;  // d_type; DT_UNKNOWN when the file system does not tell
};

// One directory on the way down from the top.
struct Level {
  std::unique_ptr<FdGuard> fd;  // null while closed
  DirectoryFacts facts;
  std::string name;            // its name in the level above
  std::vector<Entry> entries;  // read before anything below is changed
  size_t next = 0;
  bool addedOwnerWrite = false;  // set by the deleting walk
};

enum class Kind { kDirectory, kOther, kGone, kUnknown };

// kUnknown when the file system does not tell the kind and it cannot be read (errno).
Kind KindOf(int dirFd, const Entry& entry) {
  if (entry.type != DT_UNKNOWN) return entry.type == DT_DIR ? Kind::kDirectory : Kind::kOther;
  struct stat st;
  if (fstatat(dirFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Kind::kGone : Kind::kUnknown;
  return S_ISDIR(st.st_mode) ? Kind::kDirectory : Kind::kOther;
}

// The walk itself; the visitor decides what happens to entries and directories:
//   void Other(int dirFd, const std::string& name)   an entry that is no directory
//   bool Enters(const std::string& name)             whether to open a subdirectory
//   bool Walks(const DirectoryFacts& facts)          whether to walk an opened one
//   bool Unopenable(int parentFd, const std::string& name)   a subdirectory that could not
//                                                    be opened; true when it is dealt
//                                                    with all the same (removed)
//   void Entered(Level& level)                       before its entries are handled
//   void Left(int parentFd, Level& level)            after them; parentFd -1 when the
//                                                    level stays (the top, a stopped walk)
template <typename Visitor>
class TreeWalk {
 public:
  TreeWalk(int directoryFd, Visitor& visitor) : visitor_(visitor) {
    // A copy of the caller's descriptor, read from its start.
    const int top = fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
    if (top < 0) {
      Failed(errno);
      return;
    }
    Level& level = levels_.emplace_back();
    level.fd = std::make_unique<FdGuard>(top);
    if (lseek(top, 0, SEEK_SET) != 0 || !FactsOf(top, level.facts)) {
      Failed(errno);
      levels_.clear();
      return;
    }
    visitor_.Entered(level);
    ReadEntries(level);
  }

  // The first error that kept the walk from seeing every entry; 0 when none did.
  int error() const { return error_; }

  void Run() {
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next < level.entries.size()) {
        VisitEntry(level, level.entries[level.next++]);
      } else if (!LeaveLevel()) {
        return;
      }
    }
  }

 private:
  void VisitEntry(Level& level, const Entry& entry) {
    const int dirFd = level.fd->get();
    switch (KindOf(dirFd, entry)) {
      case Kind::kOther:
        visitor_.Other(dirFd, entry.name);
        return;
      case Kind::kUnknown:
        Failed(errno);
        return;
      case Kind::kGone:
        return;
      case Kind::kDirectory:
        break;
    }
    if (!visitor_.Enters(entry.name)) return;
    // O_NOFOLLOW: a link that took the directory's place is not entered.
    const int child = OpenFreeingDescriptors([&] {
      return openat(dirFd, entry.name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    });
    if (child < 0) {
      Unopenable(dirFd, entry.name, errno);
      return;
    }
    auto childFd = std::make_unique<FdGuard>(child);
    DirectoryFacts facts;
    if (!FactsOf(child, facts)) {
      Unopenable(dirFd, entry.name, errno);
      return;
    }
    if (!visitor_.Walks(facts)) return;
    Level& sub = levels_.emplace_back();
    sub.fd = std::move(childFd);
    sub.facts = facts;
    sub.name = entry.name;
    visitor_.Entered(sub);
    ReadEntries(sub);
    // Only the deepest levels (and the top) stay open.
    if (levels_.size() > kOpenLevels + 1) levels_[levels_.size() - 1 - kOpenLevels].fd.reset();
  }

  // Hands the finished deepest level to the visitor and drops it; false when the
  // level above cannot be reached again as the same directory.
  bool LeaveLevel() {
    Level& level = levels_.back();
    if (levels_.size() == 1) {
      visitor_.Left(-1, level);
      levels_.pop_back();
      return true;
    }
    Level& parent = levels_[levels_.size() - 2];
    if (!parent.fd) Failed(Reopen(parent, level));
    if (!parent.fd) {
      // The open levels stay as they are; the closed ones cannot be reached safely.
      for (auto open = levels_.rbegin(); open != levels_.rend(); ++open)
        if (open->fd) visitor_.Left(-1, *open);
      levels_.clear();
      return false;
    }
    visitor_.Left(parent.fd->get(), level);
    levels_.pop_back();
    return true;
  }

  // 0, or the errno that kept the parent from being reached again as itself.
  int Reopen(Level& parent, const Level& child) {
    const int up = OpenFreeingDescriptors([&] {
      return openat(child.fd->get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    });
    if (up < 0) return errno;
    auto upFd = std::make_unique<FdGuard>(up);
    DirectoryFacts facts;
    if (!FactsOf(up, facts)) return errno;
    if (!facts.SameDirectory(parent.facts)) return ESTALE;
    parent.fd = std::move(upFd);
    return 0;
  }

  // Runs open; when the process has no descriptor left, closes the levels that can
  // be reopened (all but the top and the deepest) and tries once more.
  template <typename Open>
  int OpenFreeingDescriptors(Open open) {
    const int fd = open();
    if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) return fd;
    for (size_t i = 1; i + 1 < levels_.size(); ++i) levels_[i].fd.reset();
    return open();
  }

  // All entries except "." and "..".
  void ReadEntries(Level& level) {
    buffer_.resize(64 * 1024);
    for (;;) {
      const ssize_t got = getdents64(level.fd->get(), buffer_.data(), buffer_.size());
      if (got < 0) Failed(errno);
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_.data() + at);
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
          level.entries.push_back({std::string(name), entry->d_type});
        at += entry->d_reclen;
      }
    }
  }

  // A subdirectory that vanished before it was opened is no error.
  void Unopenable(int dirFd, const std::string& name, int err) {
    if (!visitor_.Unopenable(dirFd, name) && err != ENOENT) Failed(err);
  }

  void Failed(int err) {
    if (error_ == 0) error_ = err;
  }

  Visitor& visitor_;
  std::deque<Level> levels_;
  std::vector<char> buffer_;
  int error_ = 0;
};

class Counting {
 public:
  explicit Counting(const std::string& mask) : mask_(mask) {}
  void Other(int, const std::string& name) {
    if (NameMatchesMask(name.c_str(), mask_)) ++count_;
  }
  bool Enters(const std::string& name) const { return NameMatchesMask(name.c_str(), mask_); }
  bool Walks(const DirectoryFacts&) const { return true; }
  bool Unopenable(int, const std::string&) { return false; }
  void Entered(Level&) {}
  void Left(int, Level&) {}
  int32_t count() const { return count_; }

 private:
  const std::string& mask_;
  int32_t count_ = 0;
};

class Deleting {
 public:
  void Other(int dirFd, const std::string& name) {
    if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) ++failed_;
  }
  bool Enters(const std::string&) const { return true; }
  bool Unopenable(int parentFd, const std::string& name) {
    // Removed only if it is empty already (never a link: ENOTDIR).
    return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
  }
  void Entered(Level& level) {
    if (!device_) device_ = level.facts.device;  // the top comes first
    level.addedOwnerWrite = (level.facts.mode & S_IWUSR) == 0 &&
                            fchmod(level.fd->get(), level.facts.mode | S_IWUSR) == 0;
  }
  bool Walks(const DirectoryFacts& facts) const {
    return facts.device == *device_ && !facts.mountRoot;
  }
  void Left(int parentFd, Level& level) {
    const bool removed = parentFd >= 0 && unlinkat(parentFd, level.name.c_str(), AT_REMOVEDIR) == 0;
    if (level.addedOwnerWrite && !removed) fchmod(level.fd->get(), level.facts.mode);
  }
  int32_t failed() const { return failed_; }

 private:
  std::optional<dev_t> device_;
  int32_t failed_ = 0;
};

}  // namespace

FileCount CountFilesBelow(int directoryFd, const std::string& mask) {
  Counting counting(mask);
  TreeWalk walk(directoryFd, counting);
  walk.Run();
  return {counting.count(), walk.error()};
}

FileCount CountFilesBelow(const std::string& directory, const std::string& mask) {
  FdGuard fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return {0, errno};
  return CountFilesBelow(fd.get(), mask);
}

Deletion DeleteEntriesBelow(int directoryFd) {
  Deleting deleting;
  TreeWalk walk(directoryFd, deleting);
  walk.Run();
  return {deleting.failed(), walk.error()};
}

}  // namespace platform
