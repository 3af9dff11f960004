/*
 * Checks a directory pair on two levels: whether both directories are given and there, and whether
 * the pair may join a synchronisation's list. The second check rests on resolved paths, so two
 * spellings of one place compare equal. OverlapOf also serves the run itself, while PairRefusal
 * adds the rules of the list and returns the text for the user.
 */
#include "arkivo/engine/syncpair.h"

#include "arkivo/store/synchronisations.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"

namespace engine {

using namespace platform;
using namespace shared;

namespace {

// The character after the prefix must be a slash, or a sibling would pass: "/a/bc" starts with
// "/a/b", but its character at index 4 is "c". The root "/" ends with its own slash and needs no
// such test.
bool LiesIn(const std::string& path, const std::string& directory) {
  return path.starts_with(directory) &&
         (directory.ends_with('/') || path.size() == directory.size() ||
          path[directory.size()] == '/');
}

}  // namespace

PairCheck CheckDirectoryPair(const std::string& first, const std::string& second) {
  // Trimming only decides whether something was given; the existence test takes the text as it
  // stands.
  if (TrimText(first).empty() || TrimText(second).empty()) return PairCheck::kIncomplete;
  if (!DirectoryExists(first) || !DirectoryExists(second)) return PairCheck::kMissing;
  return PairCheck::kPresent;
}

PairOverlap OverlapOf(const std::string& first, const std::string& second) {
  const std::string a = ResolvedPath(first);
  const std::string b = ResolvedPath(second);
  if (a == b) return PairOverlap::kSame;
  if (LiesIn(a, b) || LiesIn(b, a)) return PairOverlap::kNested;
  return PairOverlap::kApart;
}

std::optional<std::string> PairRefusal(
    const std::string& first, const std::string& second,
    const std::vector<std::pair<std::string, std::string>>& listed) {
  if (listed.size() >= store::kMaxSyncPairs)
    return "Es können höchstens vier Verzeichnispaare eingetragen werden.";
  if (HoldsLineBreak(first) || HoldsLineBreak(second))
    return "Ein Verzeichnis enthält einen Zeilenumbruch im Namen. Bitte wählen Sie Verzeichnisse "
           "ohne Zeilenumbruch.";
  // Relative paths are refused before any path is resolved below.
  if (!first.starts_with('/') || !second.starts_with('/'))
    return "Bitte geben Sie beide Verzeichnisse mit ihrem vollständigen Pfad an, beginnend mit "
           "\"/\".";
  switch (OverlapOf(first, second)) {
    case PairOverlap::kSame:
      return "Die beiden Verzeichnisse sind dasselbe Verzeichnis.";
    case PairOverlap::kNested:
      return "Das eine Verzeichnis liegt im anderen. Solche Verzeichnisse können nicht "
             "synchronisiert werden.";
    case PairOverlap::kApart:
      break;
  }
  const std::string a = ResolvedPath(first);
  const std::string b = ResolvedPath(second);
  for (const auto& [otherFirst, otherSecond] : listed) {
    const std::string c = ResolvedPath(otherFirst);
    const std::string d = ResolvedPath(otherSecond);
    // Both orders are compared, so with A and B listed, B and A is refused too.
    if ((a == c && b == d) || (a == d && b == c))
      return "Dieses Verzeichnispaar ist bereits eingetragen.";
  }
  return std::nullopt;
}

}  // namespace engine
