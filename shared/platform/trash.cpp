#include "shared/platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"
#include "shared/platform/filesystemkind.h"
#include "shared/platform/tempname.h"
#include "shared/platform/textfile.h"

namespace platform {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr size_t kMaxNameBytes = 255;
constexpr int kNameAttempts = 1000;

// The directory `name` below the open directory, made (0700) when missing; it must be a
// real directory of this user. The descriptor, or -1 with err set.
int OpenOwnDirectory(int parentFd, const char* name, int& err) {
  if (mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) {
    err = errno;
    return -1;
  }
  const int fd = openat(parentFd, name, kDirectoryFlags);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
    err = EACCES;  // somebody else's: never used
    close(fd);
    return -1;
  }
  return fd;
}

// "$XDG_DATA_HOME/Trash", or "$HOME/.local/share/Trash"; a relative XDG_DATA_HOME is
// ignored, as freedesktop.org's base directory rules say.
std::string HomeTrashPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/Trash";
}

// Makes the directory and every missing level above it (0700); 0 or an errno value.
int MakeLevels(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return 0;
  if (errno != ENOENT) return errno;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return ENOENT;
  if (const int err = MakeLevels(path.substr(0, slash))) return err;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// The device of the path, or of the nearest directory above it that exists.
bool DeviceOf(std::string path, uint64_t& device) {
  for (;;) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      device = st.st_dev;
      return true;
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    path = slash == 0 ? "/" : path.substr(0, slash);
    if (path == "/" && stat("/", &st) == 0) {
      device = st.st_dev;
      return true;
    }
  }
}

// A mount point of /proc/self/mountinfo with its octal escapes ("\040") undone.
std::string Unescaped(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const std::string_view digits = field.substr(i + 1, 3);
    if (field[i] == '\\' && digits.size() == 3 &&
        digits.find_first_not_of("01234567") == std::string_view::npos) {
      text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool LiesBelow(const std::string& path, const std::string& top) {
  return top == "/" || path == top || (path.starts_with(top) && path[top.size()] == '/');
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The name in the trash for the attempt: the entry's name, from the second attempt on
// with ".<attempt>", cut so that its info file's name fits (never inside a character).
std::string TrashName(const std::string& name, int attempt) {
  const std::string suffix = attempt > 1 ? "." + std::to_string(attempt) : std::string();
  const size_t room = kMaxNameBytes - (sizeof kInfoSuffix - 1) - suffix.size();
  std::string stem = name;
  if (stem.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + suffix;
}

}  // namespace

// One trash: its "files" and "info" open, or why there is none.
struct Trash::Can {
  uint64_t device = 0;
  std::string path;          // the trash directory
  std::string relativeBase;  // the top directory the info paths are relative to; empty: absolute
  std::optional<FdGuard> files, info;
  int32_t failure = 0;  // why it cannot be used; 0 when it can
  bool used = false;

  // Opens "files" and "info" below the open trash directory.
  void OpenParts(int trashFd) {
    int err = 0;
    const int filesFd = OpenOwnDirectory(trashFd, "files", err);
    const int infoFd = filesFd < 0 ? -1 : OpenOwnDirectory(trashFd, "info", err);
    if (filesFd >= 0) files.emplace(filesFd);
    if (infoFd >= 0) {
      info.emplace(infoFd);
    } else {
      failure = ErrorCodeFromErrno(err);
    }
  }
};

namespace {

// Whether the info file of the name holds what this move writes, up to its deletion
// date, or a first part of that, while "files" holds nothing of that name: what a move
// of the same entry left when it was killed between the two steps, or while it wrote
// the info file (then it may even be empty).
bool LeftForThisEntry(const Trash::Can& can, const std::string& trashName,
                      const std::string& info) {
  struct stat st;
  if (fstatat(can.files->get(), trashName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
      errno != ENOENT)
    return false;
  std::string existing;
  if (ReadRegularFileAt(can.info->get(), trashName + kInfoSuffix, existing) != 0) return false;
  const size_t compared = std::min(existing.size(), info.find("DeletionDate="));
  return existing.compare(0, compared, info, 0, compared) == 0;
}

}  // namespace

Trash::Trash() : homeTrash_(HomeTrashPath()) {
  FileIdentity identity;
  if (IdentityOf(homeTrash_, false, identity)) homeIdentity_ = identity;
}

Trash::~Trash() = default;

Trash::Can& Trash::HomeCan(uint64_t device) {
  auto can = std::make_unique<Can>();
  can->device = device;
  can->path = homeTrash_;
  if (const int err = MakeLevels(homeTrash_)) {
    can->failure = ErrorCodeFromErrno(err);
  } else {
    FdGuard trash(open(homeTrash_.c_str(), kDirectoryFlags));
    struct stat st;
    if (trash.get() < 0 || fstat(trash.get(), &st) != 0) {
      can->failure = ErrorCodeFromErrno(errno);
    } else if (st.st_uid != geteuid()) {
      can->failure = kErrorAccessDenied;
    } else {
      can->OpenParts(trash.get());
      homeIdentity_ = FileIdentity{st.st_dev, st.st_ino};
    }
  }
  cans_.push_back(std::move(can));
  return *cans_.back();
}

Trash::Can& Trash::CanFor(uint64_t device, const std::string& directoryPath) {
  for (const auto& can : cans_)
    if (can->device == device) return *can;
  uint64_t homeDevice = 0;
  if (DeviceOf(homeTrash_, homeDevice) && homeDevice == device) return HomeCan(device);

  auto can = std::make_unique<Can>();
  can->device = device;
  const std::string top = MountTopOf(directoryPath, device);
  can->relativeBase = top;
  FdGuard topFd(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (topFd.get() < 0 || fstat(topFd.get(), &st) != 0) {
    can->failure = ErrorCodeFromErrno(errno);
  } else if (st.st_dev != device) {
    can->failure = kErrorPathNotFound;  // its top directory is not where the mounts say
  } else {
    const std::string uid = std::to_string(geteuid());
    const std::string prefix = top == "/" ? std::string() : top;
    // $topdir/.Trash/$uid when an administrator made $topdir/.Trash for it: a real
    // directory with the sticky bit; otherwise $topdir/.Trash-$uid.
    FdGuard common(openat(topFd.get(), ".Trash", kDirectoryFlags));
    struct stat commonSt;
    int err = 0;
    int trashFd = -1;
    if (common.get() >= 0 && fstat(common.get(), &commonSt) == 0 &&
        (commonSt.st_mode & S_ISVTX) != 0) {
      trashFd = OpenOwnDirectory(common.get(), uid.c_str(), err);
      can->path = prefix + "/.Trash/" + uid;
    }
    if (trashFd < 0) {
      const std::string own = ".Trash-" + uid;
      trashFd = OpenOwnDirectory(topFd.get(), own.c_str(), err);
      can->path = prefix + "/" + own;
    }
    if (trashFd < 0) {
      can->failure = ErrorCodeFromErrno(err);
    } else {
      FdGuard trash(trashFd);
      can->OpenParts(trash.get());
    }
  }
  cans_.push_back(std::move(can));
  return *cans_.back();
}

TrashResult Trash::Move(int directoryFd, const std::string& directoryPath, const std::string& name,
                        const ListedEntry& listed) {
  struct stat directory;
  if (fstat(directoryFd, &directory) != 0)
    return {TrashOutcome::kFailed, ErrorCodeFromErrno(errno), {}};
  Can& can = CanFor(directory.st_dev, directoryPath);
  if (can.failure != 0) return {TrashOutcome::kNoTrash, can.failure, {}};

  const std::string original = directoryPath == "/" ? "/" + name : directoryPath + "/" + name;
  const std::string recorded =
      can.relativeBase.empty()
          ? original
          : original.substr(can.relativeBase == "/" ? 1 : can.relativeBase.size() + 1);
  const std::string info = "[Trash Info]\nPath=" + TrashInfoPathText(recorded) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    const std::string trashName = TrashName(name, attempt);
    const std::string infoName = trashName + kInfoSuffix;
    // The info file first: made exclusively, it reserves the name. One that a killed
    // move of this very entry left, with nothing in "files", is taken over.
    int infoFd = openat(can.info->get(), infoName.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int err = infoFd < 0 ? errno : 0;
    if (err == EEXIST && LeftForThisEntry(can, trashName, info)) {
      infoFd =
          openat(can.info->get(), infoName.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
      err = infoFd < 0 ? errno : 0;
    }
    if (infoFd < 0) {
      if (err == EEXIST) continue;
      // A trash that may not be written (read-only, another's) is no usable trash.
      const bool unusable = err == EROFS || err == EACCES || err == EPERM;
      return {
          unusable ? TrashOutcome::kNoTrash : TrashOutcome::kFailed, ErrorCodeFromErrno(err), {}};
    }
    TempEntryGuard infoGuard(infoName, can.info->get());
    FdGuard infoFile(infoFd);
    err = WriteAll(infoFd, info.data(), info.size());
    const int closed = infoFile.close();
    if (err == 0) err = closed;
    if (err != 0) return {TrashOutcome::kFailed, ErrorCodeFromErrno(err), {}};

    if (!StillAsListed(directoryFd, name, listed)) return {TrashOutcome::kChanged, 0, {}};
    // What remains is the moment between this check and the rename: an entry changed
    // in it goes into the trash as it is then, and can be put back from there.
    if (renameat2(directoryFd, name.c_str(), can.files->get(), trashName.c_str(),
                  RENAME_NOREPLACE) != 0) {
      err = errno;
      if (err == EINVAL || err == ENOSYS) {
        // No exclusive rename here: a plain rename when the name is free.
        struct stat existing;
        if (fstatat(can.files->get(), trashName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
          err = EEXIST;
        else if (errno != ENOENT)
          err = errno;
        else
          err = renameat(directoryFd, name.c_str(), can.files->get(), trashName.c_str()) == 0
                    ? 0
                    : errno;
      }
      if (err == EEXIST) continue;  // "files" holds the name without an info file
      if (err == EXDEV) return {TrashOutcome::kNoTrash, ErrorCodeFromErrno(err), {}};
      if (err != 0) return {TrashOutcome::kFailed, ErrorCodeFromErrno(err, err == ENOENT), {}};
    }
    infoGuard.release();
    can.used = true;
    return {TrashOutcome::kMoved, 0, can.path + "/files/" + trashName};
  }
  return {TrashOutcome::kFailed, ErrorCodeFromErrno(EEXIST), {}};
}

bool Trash::IsTrashDirectory(int parentFd, const std::string& name,
                             const FileIdentity& identity) const {
  if (homeIdentity_ && identity == *homeIdentity_) return true;
  const bool trashName =
      name == ".Trash" || (name.starts_with(".Trash-") && name.size() > 7 &&
                           name.find_first_not_of("0123456789", 7) == std::string::npos);
  return trashName && IsMountTop(parentFd);
}

std::vector<std::string> Trash::UsedDirectories() const {
  std::vector<std::string> used;
  for (const auto& can : cans_)
    if (can->used) used.push_back(can->path);
  return used;
}

std::string MountTopOf(const std::string& path, uint64_t device) {
  std::string mounts;
  if (ReadRegularFileBytes("/proc/self/mountinfo", mounts) != 0) return "/";
  const std::string wantedDevice =
      std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string best = "/", bestOfDevice;
  size_t start = 0;
  while (start < mounts.size()) {
    size_t end = mounts.find('\n', start);
    if (end == std::string::npos) end = mounts.size();
    const std::string_view line(mounts.data() + start, end - start);
    start = end + 1;
    // "<id> <parent> <major:minor> <root> <mount point> ..."
    std::string_view fields[5];
    size_t at = 0;
    for (std::string_view& field : fields) {
      const size_t space = line.find(' ', at);
      field = line.substr(at, space == std::string_view::npos ? line.npos : space - at);
      at = space == std::string_view::npos ? line.size() : space + 1;
    }
    const std::string top = Unescaped(fields[4]);
    if (top.empty() || !LiesBelow(path, top)) continue;
    // Later mounts on the same place hide earlier ones.
    if (top.size() >= best.size()) best = top;
    if (fields[2] == wantedDevice && top.size() >= bestOfDevice.size()) bestOfDevice = top;
  }
  return bestOfDevice.empty() ? best : bestOfDevice;
}

std::string TrashInfoPathText(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      text += c;
    } else {
      text += '%';
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  }
  return text;
}

}  // namespace platform
