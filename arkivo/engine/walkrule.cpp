/*
 * Decides which entries of a walked tree take part, by comparing directories with a short list of
 * known ones.
 */
#include "arkivo/engine/walkrule.h"

#include "shared/grundprc.h"

namespace engine {

using namespace platform;

std::string TargetRootOf(const std::string& rowTargetDirectory) {
  const std::string root = CutLastLevel(rowTargetDirectory);
  return root.empty() && rowTargetDirectory.starts_with('/') ? "/" : root;
}

// targetRoot_ is declared before passedOver_ and so is already set when the list copies it; the
// members must keep that order.
WalkRule::WalkRule(const std::string& rowTargetDirectory)
    : targetRoot_(TargetRootOf(rowTargetDirectory)),
      passedOver_{{targetRoot_, true}, {RemoveBackslash(rowTargetDirectory), false}} {}

WalkRule WalkRule::ForRestore(const std::string& root, const std::vector<std::string>& passedOver) {
  std::vector<Known> known{{root, true}};
  for (const std::string& folder : passedOver) known.emplace_back(RemoveBackslash(folder), false);
  return WalkRule(root, std::move(known));
}

// Once found, the identity is kept and the path is not looked up again, even if another directory
// takes its place later.
bool WalkRule::Known::Is(const FileIdentity& other) {
  if (!found) found = IdentityOf(path, followLinks, identity);
  return found && identity == other;
}

bool WalkRule::TakesPart(const FileEntry& entry) {
  switch (entry.kind) {
    case EntryKind::Special:
      return false;
    case EntryKind::Directory:
      for (Known& known : passedOver_)
        if (known.Is(entry.identity)) return false;
      return true;
    default:
      return true;
  }
}

}  // namespace engine
