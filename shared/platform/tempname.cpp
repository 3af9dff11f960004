#include "shared/platform/tempname.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>

namespace platform {

namespace {
constexpr size_t kMaxNameBytesInTempName = 240;  // keeps the temporary name within 255 bytes
}

std::string TempSiblingName(const std::string& target) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);

  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = target.substr(0, nameStart);
  temp += '.';
  temp.append(target, nameStart, kMaxNameBytesInTempName);
  temp += '.';
  for (int i = 0; i < 6; ++i) temp += kLetters[pick(random)];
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
