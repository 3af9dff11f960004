#include "arkivo/engine/syncpair.h"

#include "shared/platform/fileservices.h"
#include "shared/textutil.h"

namespace engine {

using namespace platform;
using namespace shared;

PairCheck CheckDirectoryPair(const std::string& first, const std::string& second) {
  if (TrimText(first).empty() || TrimText(second).empty()) return PairCheck::kIncomplete;
  if (!DirectoryExists(first) || !DirectoryExists(second)) return PairCheck::kMissing;
  return PairCheck::kPresent;
}

}  // namespace engine
