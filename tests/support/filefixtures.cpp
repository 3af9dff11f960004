/*
 * Builds and inspects file-system fixtures for tests, mostly through plain POSIX calls and
 * std::filesystem. The listing functions sort their results because directory iteration has no
 * fixed order. Functions returning void can stop at a failed ASSERT, while those returning a value
 * use EXPECT and still hand something back. The two stamp waiters read a file's change time from
 * the file system itself rather than trusting the process's own clock.
 */
#include "tests/support/filefixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shared/platform/filetime.h"

std::vector<std::string> ListNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TreeListing(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> listing;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be listed as a folder. The iterator does not descend into linked folders by default.
    if (entry.is_symlink()) {
      listing.push_back(relative + " -> " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_directory()) {
      listing.push_back(relative);
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      listing.push_back(relative + " = " + content.str());
    }
  }
  std::sort(listing.begin(), listing.end());
  return listing;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  // ASSERT cannot be used in a function that returns a value, so after a failure the caller gets
  // the zeroed struct.
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
  return st;
}

void MakeSocket(const std::string& path) {
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0) << std::strerror(errno);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so that at least one zero byte of the cleared address remains as terminator.
  ASSERT_LT(path.size(), sizeof address.sun_path) << path;
  path.copy(address.sun_path, path.size());
  const int bound = bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Kept before close, which may overwrite errno. The socket's entry stays in the directory after
  // the descriptor is closed.
  const int error = errno;
  close(sock);
  ASSERT_EQ(bound, 0) << path << ": " << std::strerror(error);
}

void SetTimes(const std::string& path, std::time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
      << path << ": " << std::strerror(errno);
}

// For example, "a\r\nb" gives "a" and "b<no CR LF>", while "a\r\n" gives just "a". Empty input
// gives no lines, and a lone \n does not end a line.
std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WaitForFileStampsAfter(const std::string& directory, int64_t moment) {
  // An unnamed file changes nothing in the directory; a named one where there is none.
  int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  const std::string probe = directory + "/.stamp-probe";
  const bool named = fd < 0;
  if (named) fd = open(probe.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << directory << ": " << std::strerror(errno);
  const std::time_t deadline = std::time(nullptr) + 10;
  int64_t stamped = 0;
  do {
    struct stat st {};
    // Null times mean now; setting them also makes the file system renew the change time, which is
    // the stamp read back here.
    if (futimens(fd, nullptr) != 0 || fstat(fd, &st) != 0) break;
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005. The 64-bit type is
    // set before multiplying.
    stamped = int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
  } while (stamped <= moment && std::time(nullptr) < deadline);
  close(fd);
  if (named) unlink(probe.c_str());
  EXPECT_GT(stamped, moment) << "the file system of " << directory << " stamps no later time";
}

int64_t FileStampClockAfterChangesIn(const std::string& directory) {
  const std::string stamp = directory + "/.stempel";
  std::ofstream(stamp).put('x');
  const struct stat st = StatOf(stamp);
  std::filesystem::remove(stamp);
  // The probe's stamp is no earlier than those of changes already made there, so waiting until the
  // clock exceeds it puts them all in the past.
  const int64_t last = platform::InstantOf(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  while (platform::FileStampClockNow() <= last) usleep(1000);
  return platform::FileStampClockNow();
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // A negative value lets mktime work out whether summer time applies on that date.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

CalendarDay DayFromToday(int days) {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  localtime_r(&now, &fields);
  // Noon: a day with a summer-time change has its noon all the same.
  fields.tm_mday += days;
  fields.tm_hour = 12;
  fields.tm_min = fields.tm_sec = 0;
  fields.tm_isdst = -1;
  // mktime carries excess days over: 31 January plus 1 is day 32, which becomes 1 February.
  // Negative counts work likewise.
  const std::time_t then = std::mktime(&fields);
  localtime_r(&then, &fields);
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
}

TmpfsMount::TmpfsMount(const std::string& path, const std::string& size, const std::string& type)
    : path_(path) {
  std::filesystem::create_directories(path);
  const std::string options = "size=" + size;
  if (mount(type.c_str(), path.c_str(), type.c_str(), 0, options.c_str()) == 0)
    mounted_ = true;
  else
    failure_ = "cannot mount a " + type + " (needs root): " + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
  // Detaching succeeds even while files on the mount are still open. The directory itself stays.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}
