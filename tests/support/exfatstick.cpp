#include "tests/support/exfatstick.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = "arkivo-exfat-";
constexpr off_t kImageBytes = off_t{32} << 20;

// Runs the program (found in PATH or the system folders) and waits for it; its output
// is kept for a failure message. True when it ended with 0.
bool Run(const std::vector<std::string>& arguments, std::string& output) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
  posix_spawn_file_actions_adddup2(&actions, channel[1], 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  int spawned = ENOENT;
  for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    const std::string program = folder + arguments[0];
    if (access(program.c_str(), X_OK) != 0) continue;
    spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    break;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(channel[1]);
  if (spawned != 0) {
    close(channel[0]);
    output = arguments[0] + ": " + std::strerror(spawned);
    return false;
  }
  const int status = CollectChild(child, channel[0], output);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Unmounts the stick of a folder, lazily when something still uses it.
void UnmountAt(const std::string& mountPoint) {
  if (umount2(mountPoint.c_str(), 0) != 0 && errno == EBUSY)
    umount2(mountPoint.c_str(), MNT_DETACH);
}

// Sticks of test processes that ended without removing theirs: their folder names
// carry the process id.
void ClearStaleSticks() {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix)) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + sizeof kPrefix - 1));
    if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
    UnmountAt(entry.path().string() + "/stick");
    RemoveTree(entry.path().string());
  }
}

// Attaches the image to a free loop device that lets itself go once nothing holds it
// any more (the mount's daemon, after the unmount); the device's descriptor in loopFd.
std::string AttachLoop(int imageFd, int& loopFd, std::string& device) {
  const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) return std::string("no /dev/loop-control: ") + std::strerror(errno);
  std::string failure = "no free loop device";
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      failure = std::string("no free loop device: ") + std::strerror(errno);
      break;
    }
    device = "/dev/loop" + std::to_string(number);
    loopFd = open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (loopFd < 0) {
      failure = device + ": " + std::strerror(errno);
      break;
    }
    if (ioctl(loopFd, LOOP_SET_FD, imageFd) == 0) {
      loop_info64 info{};
      info.lo_flags = LO_FLAGS_AUTOCLEAR;
      if (ioctl(loopFd, LOOP_SET_STATUS64, &info) == 0) {
        close(control);
        return {};
      }
      failure = std::string("loop device status: ") + std::strerror(errno);
      ioctl(loopFd, LOOP_CLR_FD, 0);
      close(loopFd);
      break;
    }
    failure = device + ": " + std::strerror(errno);
    close(loopFd);
    if (errno != EBUSY) break;  // another process took it meanwhile: the next free one
  }
  loopFd = -1;
  close(control);
  return failure;
}

}  // namespace

ExfatStick::ExfatStick() {
  mounted_ = Make();
  if (!mounted_ && !folder_.empty()) RemoveTree(folder_);
}

ExfatStick::~ExfatStick() {
  Unmount();
  if (!folder_.empty()) RemoveTree(folder_);
}

bool ExfatStick::Make() {
  if (geteuid() != 0) {
    failure_ = "an exFAT stick needs root (a loop device and a mount)";
    return false;
  }
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    failure_ = "an exFAT stick needs /dev/fuse";
    return false;
  }
  ClearStaleSticks();
  std::string pattern =
      (fs::temp_directory_path() / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    failure_ = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  folder_ = pattern;
  mountPoint_ = folder_ + "/stick";

  const std::string image = folder_ + "/image";
  const int imageFd = open(image.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (imageFd < 0 || ftruncate(imageFd, kImageBytes) != 0) {
    failure_ = std::string("image: ") + std::strerror(errno);
    if (imageFd >= 0) close(imageFd);
    return false;
  }
  int loopFd = -1;
  std::string device;
  failure_ = AttachLoop(imageFd, loopFd, device);
  close(imageFd);
  unlink(image.c_str());  // the loop device holds it
  if (!failure_.empty()) return false;

  std::string output;
  bool made = Run({"mkfs.exfat", device}, output);
  if (!made) {
    failure_ = "mkfs.exfat (Debian package exfatprogs) failed: " + output;
  } else if (mkdir(mountPoint_.c_str(), 0755) != 0) {
    failure_ = std::string("mount point: ") + std::strerror(errno);
    made = false;
  } else if (!Run({"mount.exfat-fuse", device, mountPoint_}, output)) {
    failure_ = "mount.exfat-fuse (Debian package exfat-fuse) failed: " + output;
    made = false;
  }
  // From here the mount's daemon holds the device, which goes when it lets it go.
  close(loopFd);
  return made;
}

void ExfatStick::Unmount() {
  if (!mounted_) return;
  UnmountAt(mountPoint_);
  mounted_ = false;
}
