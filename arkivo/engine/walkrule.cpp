#include "arkivo/engine/walkrule.h"

#include "shared/grundprc.h"

namespace engine {

using namespace platform;

std::string TargetRootOf(const std::string& rowTargetDirectory) {
  const std::string root = CutLastLevel(rowTargetDirectory);
  return root.empty() && rowTargetDirectory.starts_with('/') ? "/" : root;
}

WalkRule::WalkRule(const std::string& rowTargetDirectory)
    : targetRoot_(TargetRootOf(rowTargetDirectory)),
      root_{targetRoot_, true},
      rowTarget_{RemoveBackslash(rowTargetDirectory), false} {}

bool WalkRule::Known::Is(const FileIdentity& other) {
  if (!found) found = IdentityOf(path, followLinks, identity);
  return found && identity == other;
}

bool WalkRule::TakesPart(const FileEntry& entry) {
  switch (entry.kind) {
    case EntryKind::Special:
      return false;
    case EntryKind::Directory:
      return !root_.Is(entry.identity) && !rowTarget_.Is(entry.identity);
    default:
      return true;
  }
}

}  // namespace engine
