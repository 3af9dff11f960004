/*
 * Settles where data and settings live for the running program. CurrentDataLocationFacts collects
 * the program path, a write check and the environment; DecideDataLocation turns those facts into
 * two paths by text work alone, without touching the disk; ProgramDataLocation joins both steps
 * and caches the answer.
 */
#include "shared/platform/datalocation.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/platform/fileservices.h"
#include "shared/platform/process.h"

namespace platform {

namespace {

constexpr char kDataDirName[] = "AKDaten/";
constexpr char kUserFolderName[] = "/arkivo/";
constexpr char kUserSettingsName[] = "arkivo.ini";

// Compared whole with the result of FolderOf, so each entry needs its trailing "/".
constexpr std::array<std::string_view, 3> kSystemFolders = {"/usr/bin/", "/usr/local/bin/",
                                                            "/bin/"};

// The folder part of a path with its trailing "/"; empty for a bare name.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// "/" becomes empty, so that appending a name that starts with "/" does not double the separator.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.ends_with('/')) path.pop_back();
  return path;
}

// An XDG base folder: the variable when it holds an absolute path, otherwise the
// fallback below the home folder; nothing without an absolute home.
std::optional<std::string> BaseFolder(const std::string& variable, const std::string& home,
                                      const std::string& belowHome) {
  if (variable.starts_with('/')) return WithoutTrailingSlashes(variable);
  if (home.starts_with('/')) return WithoutTrailingSlashes(home) + belowHome;
  return std::nullopt;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string HomeFolder() {
  const std::string home = Environment("HOME");
  if (home.starts_with('/')) return home;
  // getpwuid_r: the program may have other threads (the toolkit's).
  passwd entry;
  // getpwuid_r also returns 0 when the user has no entry; only the null account tells that.
  passwd* account = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &account) != 0 ||
      account == nullptr || account->pw_dir == nullptr)
    return std::string();
  // pw_dir points into buffer, so the text is copied into the result before buffer goes.
  return account->pw_dir;
}

DataLocation DecideDataLocation(const DataLocationFacts& facts) {
  const std::string folder = FolderOf(facts.programFile);
  // Replaces what follows the last dot: "tool.v2" gives "tool.ini", "tool" gives "tool.ini" too.
  const std::string settingsName =
      std::filesystem::path(facts.programFile).filename().replace_extension("ini").string();
  const DataLocation beside{folder + kDataDirName, folder + settingsName};

  bool systemFolder = false;
  for (std::string_view systemPath : kSystemFolders) systemFolder |= folder == systemPath;
  if (!systemFolder && facts.programDirWritable) return beside;

  const auto data = BaseFolder(facts.xdgDataHome, facts.home, "/.local/share");
  const auto config = BaseFolder(facts.xdgConfigHome, facts.home, "/.config");
  // One missing base sends both paths beside the program, so data and settings are never split.
  if (!data || !config) return beside;
  // With home "/home/u" and no XDG variables: "/home/u/.local/share/arkivo/AKDaten/" and
  // "/home/u/.config/arkivo/arkivo.ini".
  return {*data + kUserFolderName + kDataDirName, *config + kUserFolderName + kUserSettingsName};
}

DataLocationFacts CurrentDataLocationFacts() {
  DataLocationFacts facts;
  facts.programFile = ProgramFilePath();
  const std::string folder = FolderOf(facts.programFile);
  // Creating an entry takes write and search permission on the folder; AT_EACCESS checks the
  // effective user, as the later writes will.
  facts.programDirWritable =
      !folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  facts.home = HomeFolder();
  facts.xdgDataHome = Environment("XDG_DATA_HOME");
  facts.xdgConfigHome = Environment("XDG_CONFIG_HOME");
  return facts;
}

const DataLocation& ProgramDataLocation() {
  // A local static is initialised once even with several threads; later changes to the environment
  // have no effect.
  static const DataLocation location = [] {
    DataLocation decided = DecideDataLocation(CurrentDataLocationFacts());
    const std::string settingsFolder = FolderOf(decided.settingsFile);
    if (!settingsFolder.empty() && !DirectoryExists(settingsFolder))
      CreateDirectories(settingsFolder);
    return decided;
  }();
  return location;
}

}  // namespace platform
