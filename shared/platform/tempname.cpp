#include "shared/platform/tempname.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"

namespace platform {

namespace {

constexpr size_t kMaxNameBytesInTempName = 240;  // keeps the temporary name within 255 bytes
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomLetters = 6;

}  // namespace

std::string_view TempSiblingOf(std::string_view temp) {
  // "." + at least one byte of the name + "." + the random letters.
  if (temp.size() < kRandomLetters + 3 || !temp.starts_with('.')) return {};
  const std::string_view letters = temp.substr(temp.size() - kRandomLetters);
  if (letters.find_first_not_of(kLetters) != std::string_view::npos) return {};
  const std::string_view rest = temp.substr(1, temp.size() - kRandomLetters - 1);
  if (!rest.ends_with('.')) return {};
  return rest.substr(0, rest.size() - 1);
}

int RemoveTempSiblings(const std::string& directory,
                       const std::function<bool(std::string_view name)>& ours) {
  FileFinder finder(directory, "*.*", faAnyFile, FileFinder::Details::KindsOnly);
  int code = 0;
  FileEntry entry;
  while (finder.next(entry)) {
    const std::string_view of = TempSiblingOf(entry.name);
    if (entry.kind != EntryKind::File || entry.error != 0 || of.empty() || !ours(of)) continue;
    if (unlinkat(finder.fd(), entry.name.c_str(), 0) != 0 && code == 0)
      code = ErrorCodeFromErrno(errno);
  }
  if (code != 0) return code;
  // A directory that is not there holds nothing.
  return finder.error() == kErrorPathNotFound ? 0 : finder.error();
}

std::string TempSiblingName(const std::string& target) {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);

  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = target.substr(0, nameStart);
  temp += '.';
  temp.append(target, nameStart, kMaxNameBytesInTempName);
  temp += '.';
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
