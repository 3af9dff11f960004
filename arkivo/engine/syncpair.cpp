#include "arkivo/engine/syncpair.h"

#include "shared/platform/fileservices.h"
#include "shared/textutil.h"

PairCheck CheckDirectoryPair(const std::string& first, const std::string& second) {
  if (TrimText(first).empty() || TrimText(second).empty()) return PairCheck::kIncomplete;
  if (!DirectoryExists(first) || !DirectoryExists(second)) return PairCheck::kMissing;
  return PairCheck::kPresent;
}
