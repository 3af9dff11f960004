/*
 * Tests and clears attribute bits and passes program starts on to the current launcher.
 */
#include "shared/fmxutils.h"

#include "shared/launcher.h"
#include "shared/platform/fileservices.h"

using namespace platform;
using namespace shared;

bool FileHasAttribute(const std::string& path, uint16_t mask) {
  const int attributes = GetFileAttributes(path);
  // -1 must be ruled out first: with all its bits set it would match every mask.
  return attributes != -1 && (attributes & mask) == mask;
}

bool ClearFileAttribute(const std::string& path, uint16_t mask) {
  const int attributes = GetFileAttributes(path);
  if (attributes == -1) return false;
  // One set bit is enough to write: attributes 1 and mask 3 leave 0.
  if ((attributes & mask) == 0) return true;
  return SetFileAttributes(path, static_cast<uint16_t>(attributes & ~mask));
}

int32_t StartFile(const std::string& file, const std::string& parameters,
                  const std::string& directory, int showMode) {
  return CurrentLauncher().startFile(file, parameters, directory, showMode);
}

void ExploreFolder(const std::string& folder) { CurrentLauncher().exploreFolder(folder); }
