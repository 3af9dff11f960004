#include "shared/platform/tempname.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "shared/platform/errorcodes.h"
#include "shared/platform/filetime.h"

namespace platform {

namespace {

constexpr size_t kMaxNameBytesInTempName = 240;  // keeps the temporary name within 255 bytes
constexpr std::string_view kMark = ".~arkivo";
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomLetters = 6;

// The name that ".<name>" + mark + random letters was made from, or empty.
std::string_view SiblingOf(std::string_view temp, std::string_view mark) {
  if (temp.size() < 1 + 1 + mark.size() + kRandomLetters || !temp.starts_with('.')) return {};
  const std::string_view letters = temp.substr(temp.size() - kRandomLetters);
  if (letters.find_first_not_of(kLetters) != std::string_view::npos) return {};
  const std::string_view rest = temp.substr(1, temp.size() - kRandomLetters - 1);
  if (!rest.ends_with(mark)) return {};
  return rest.substr(0, rest.size() - mark.size());
}

// ".<name>.XXXXXX": how earlier versions named their temporary files.
std::string_view EarlierTempSiblingOf(std::string_view temp) { return SiblingOf(temp, "."); }

// Lists the directory open for reading at directoryFd from its start and hands each
// entry but "." and ".." to visit(name, type), type as the listing tells it
// (DT_UNKNOWN when it does not); the descriptor's position is left at the start again.
// 0, or the code why the listing failed or broke off.
template <typename Visit>
int32_t ForEachListed(int directoryFd, Visit visit) {
  // A directory open only for lookups may not be read.
  if (lseek(directoryFd, 0, SEEK_SET) != 0)
    return ErrorCodeFromErrno(errno == EBADF ? EACCES : errno);
  alignas(dirent64) char buffer[32 * 1024];
  int32_t code = 0;
  for (;;) {
    const ssize_t got = getdents64(directoryFd, buffer, sizeof buffer);
    if (got < 0) code = ErrorCodeFromErrno(errno);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") visit(entry->d_name, entry->d_type);
      at += entry->d_reclen;
    }
  }
  lseek(directoryFd, 0, SEEK_SET);
  return code;
}

// Keeps the first failure.
void Note(int32_t& code, int32_t failure) {
  if (code == 0) code = failure;
}

bool IsOurTempName(std::string_view name) { return !TempSiblingOf(name).empty(); }

}  // namespace

std::string_view TempSiblingOf(std::string_view temp) { return SiblingOf(temp, kMark); }

void TakenNames::Clear() {
  names_.clear();
  spans_.clear();
  slots_.clear();
  complete_ = false;
}

void TakenNames::Add(std::string_view name) {
  spans_.emplace_back(static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size()));
  names_.append(name);
}

void TakenNames::Complete() {
  // At most half full, so a search soon meets a free slot. No name is empty.
  size_t size = 16;
  while (size < 2 * spans_.size()) size *= 2;
  slots_.assign(size, std::string_view());
  for (const auto& [start, length] : spans_) {
    const std::string_view name(names_.data() + start, length);
    size_t slot = std::hash<std::string_view>()(name) & (size - 1);
    while (!slots_[slot].empty()) slot = (slot + 1) & (size - 1);
    slots_[slot] = name;
  }
  complete_ = true;
}

bool TakenNames::Contains(std::string_view name) const {
  if (slots_.empty() || name.empty()) return false;
  const size_t mask = slots_.size() - 1;
  for (size_t slot = std::hash<std::string_view>()(name) & mask; !slots_[slot].empty();
       slot = (slot + 1) & mask)
    if (slots_[slot] == name) return true;
  return false;
}

int32_t SweepTargetDirectory(int directoryFd, int64_t staleBefore, int sourceDirectoryFd,
                             TakenNames* taken) {
  if (taken) taken->Clear();
  int32_t code = 0;
  const int32_t listed = ForEachListed(directoryFd, [&](const char* name, unsigned char type) {
    if (IsOurTempName(name)) {
      // Only a name of ours is looked at any closer.
      struct stat st, source;
      if (fstatat(directoryFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) Note(code, ErrorCodeFromErrno(errno));
        return;
      }
      const bool stale = (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
                         InstantOf(st.st_ctim.tv_sec, st.st_ctim.tv_nsec) < staleBefore;
      if (stale && (sourceDirectoryFd < 0 ||
                    fstatat(sourceDirectoryFd, name, &source, AT_SYMLINK_NOFOLLOW) != 0)) {
        if (unlinkat(directoryFd, name, 0) == 0 || errno == ENOENT) return;
        Note(code, ErrorCodeFromErrno(errno));
      }
      type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    if (!taken || type == DT_DIR) return;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(directoryFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) Note(code, ErrorCodeFromErrno(errno));
        return;
      }
      if (S_ISDIR(st.st_mode)) return;
    }
    taken->Add(name);
  });
  // Names are known only from a whole listing in which every kind could be told.
  if (taken && listed == 0 && code == 0) taken->Complete();
  Note(code, listed);
  return code;
}

int RemoveTempSiblings(const std::string& directory,
                       const std::function<bool(std::string_view name)>& ours) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : ErrorCodeFromErrno(errno);
  int32_t code = 0;
  const int32_t listed = ForEachListed(fd, [&](const char* name, unsigned char) {
    // Only arkivo writes here: the names of earlier versions are its own too.
    std::string_view of = TempSiblingOf(name);
    if (of.empty()) of = EarlierTempSiblingOf(name);
    struct stat st;
    if (of.empty() || !ours(of) || fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      return;
    if (unlinkat(fd, name, 0) != 0 && errno != ENOENT) Note(code, ErrorCodeFromErrno(errno));
  });
  close(fd);
  Note(code, listed);
  return code;
}

std::string TempSiblingName(const std::string& target) {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);

  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = target.substr(0, nameStart);
  temp += '.';
  temp.append(target, nameStart, kMaxNameBytesInTempName);
  temp += kMark;
  for (size_t i = 0; i < kRandomLetters; ++i) temp += kLetters[pick(random)];
  return temp;
}

TempEntryGuard::~TempEntryGuard() {
  if (!released_) unlinkat(dirFd_, path_.c_str(), 0);
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace platform
