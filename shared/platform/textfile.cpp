#include "shared/platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/platform/encoding.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"
#include "shared/platform/tempname.h"

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string DecodeText(const std::string& bytes) {
  if (bytes.starts_with(kUtf8Bom)) return bytes.substr(kUtf8Bom.size());
  return Cp1252ToUtf8(bytes);
}

// CR LF, CR and LF each end a line; a final line end makes no extra line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text, start, i - start);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text, start);
  return lines;
}

// 0 or an error code; the origin comes from the descriptor that was read.
int ReadRegularFile(const std::string& path, std::string& bytes, FileOrigin* origin) {
  bytes.clear();
  // Non-blocking so that a FIFO in the file's place cannot hang the program.
  FdGuard fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return ErrorCodeFromErrno(errno);
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return ErrorCodeFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
  if (origin) {
    origin->ownedByUser = st.st_uid == geteuid();
    origin->writableByOthers = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  }
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      bytes.clear();
      return ErrorCodeFromErrno(err);
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  return ReadRegularFileBytes(path, bytes) == 0;
}

int ReadRegularFileBytes(const std::string& path, std::string& bytes) {
  return ReadRegularFile(path, bytes, nullptr);
}

bool NoFileThere(int code, const std::string& path) {
  if (code == kErrorFileNotFound) return true;
  struct stat st;
  return code == kErrorAccessDenied && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadTextFile(const std::string& path, std::vector<std::string>& lines) {
  FileOrigin origin;
  return ReadTextFile(path, lines, origin) == 0;
}

int ReadTextFile(const std::string& path, std::vector<std::string>& lines, FileOrigin& origin) {
  lines.clear();
  std::string bytes;
  const int code = ReadRegularFile(path, bytes, &origin);
  if (code == 0) lines = DecodeTextLines(bytes);
  return code;
}

std::vector<std::string> DecodeTextLines(const std::string& bytes) {
  return SplitLines(DecodeText(bytes));
}

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

std::string LineBreaksAsBlanks(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

int WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
  const std::optional<std::string> bytes = EncodeTextLines(lines);
  return bytes ? WriteFileAtomic(path, *bytes) : kErrorInvalidData;
}

std::optional<std::string> EncodeTextLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (HoldsLineBreak(line)) return std::nullopt;
    text += line;
    text += "\r\n";
  }
  // Code page 1252 unless it cannot hold the text or its bytes would begin like the
  // byte-order mark (the text then starting with "ï»¿") and so be read as UTF-8.
  if (auto cp1252 = Utf8ToCp1252(text); cp1252 && !cp1252->starts_with(kUtf8Bom)) return cp1252;
  return std::string(kUtf8Bom) + text;
}

namespace {

// The path of what a chain of links at `path` finally names (the path itself when it
// is no link); the last link's target need not exist. 0 or an errno value.
int ResolveLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int level = 0; level < 40; ++level) {  // the kernel's own limit for a chain
    struct stat st;
    if (lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t length = readlink(resolved.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) >= target.size()) continue;  // changed meanwhile: again
    target.resize(static_cast<size_t>(length));
    if (target.starts_with('/')) {
      resolved = target;
    } else {
      const size_t slash = resolved.rfind('/');
      resolved =
          (slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1)) + target;
    }
  }
  return ELOOP;
}

}  // namespace

int WriteFileAtomic(const std::string& linkedPath, const std::string& bytes) {
  // A data file that is a link stays one: the file it names is replaced.
  std::string path;
  if (const int err = ResolveLinks(linkedPath, path)) return ErrorCodeFromErrno(err);
  struct stat existing;
  const bool replacing = stat(path.c_str(), &existing) == 0;
  int fd = -1;
  std::string temp;
  // A new file gets the usual creation mode; a replaced one keeps its permission bits.
  int err = CreateAtTempName(path, temp, [&](const std::string& name) {
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    return fd < 0 ? errno : 0;
  });
  if (err != 0) return ErrorCodeFromErrno(err, err == ENOENT);
  TempEntryGuard guard(temp);
  FdGuard file(fd);
  err = WriteAll(fd, bytes.data(), bytes.size());
  if (err == 0 && replacing && fchmod(fd, existing.st_mode & 0777) != 0) err = errno;
  if (err == 0 && fsync(fd) != 0) err = errno;
  const int closeErr = file.close();
  if (err == 0) err = closeErr;
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) return ErrorCodeFromErrno(err, err == ENOENT);
  guard.release();
  return 0;
}

}  // namespace platform
