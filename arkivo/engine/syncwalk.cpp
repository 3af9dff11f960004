/*
 * Lists two directory trees level by level and merges them into one list in which a name held by
 * both sides is a single path. Walk takes the identities of both roots and hands over to
 * WalkLevel, which lists a level on each side that has it, sorts the entries, sets aside the names
 * left out, merges the rest and calls itself for directories. The results collect in the public
 * members, while above_ holds the directories on the current way so that a loop is noticed. A
 * false return means the whole walk ends; an unlistable directory below the roots only marks its
 * path.
 */
#include "arkivo/engine/syncwalk.h"

#include <algorithm>

#include "shared/platform/errorcodes.h"
#include "shared/platform/filesystemkind.h"
#include "shared/platform/targetroot.h"
#include "shared/platform/tempname.h"

namespace engine {

using namespace platform;

namespace {

bool ByName(const FileEntry& a, const FileEntry& b) { return a.name < b.name; }

// Binary search, so the entries must already be sorted by ByName.
bool Holds(const std::vector<FileEntry>& sorted, std::string_view name) {
  const auto at =
      std::lower_bound(sorted.begin(), sorted.end(), name,
                       [](const FileEntry& e, std::string_view n) { return e.name < n; });
  return at != sorted.end() && at->name == name;
}

// The conflict copies of a run carry this in their names.
constexpr std::string_view kConflictTag = " (Konflikt ";

}  // namespace

// Without kept identity the inode and change time are stored as 0 with the flag false, so the
// record carries no number that the next mount could change.
SideRecord ListedSide::record() const {
  return identityKept ? SideRecord{writeTimeNs, changeTimeNs, inode, true}
                      : SideRecord{writeTimeNs, 0, 0, false};
}

ListedEntry ListedSide::listed() const {
  return {kind, size, writeTimeNs, changeTimeNs, inode, identityKept};
}

// Only answers are remembered. A failure is not, so the next directory on the same device asks
// again.
int32_t IdentityKeeping::Of(int directoryFd, uint64_t device, bool& keeps) {
  for (const auto& [known, kept] : known_) {
    if (known != device) continue;
    keeps = kept;
    return 0;
  }
  if (const int32_t code = KeepsIdentityAcrossMountsAt(directoryFd, keeps)) return code;
  known_.emplace_back(device, keeps);
  return 0;
}

int32_t IdentityKeeping::At(int directoryFd, bool& keeps) {
  FileIdentity identity;
  if (const int32_t code = IdentityOfOpen(directoryFd, identity)) return code;
  return Of(directoryFd, identity.device, keeps);
}

// Both root identities must be stored before the first level is walked, because entries of either
// side are compared with both roots.
bool SyncWalk::Walk(FileFinder& first, FileFinder& second) {
  FileFinder* roots[2] = {&first, &second};
  for (int side = 0; side < 2; ++side) {
    const int32_t code = roots[side]->opened() ? IdentityOfOpen(roots[side]->fd(), roots_[side])
                                               : roots[side]->error();
    if (code != 0) {
      rootError = RootError{side, code};
      return false;
    }
    above_[side].clear();
  }
  return WalkLevel(std::string(), roots);
}

bool SyncWalk::WalkLevel(const std::string& relative, FileFinder* levels[2]) {
  if (!goOn_()) return false;
  // The caller has just appended this directory, so with 5 paths on entry its own is number 4. For
  // the roots there is no such path, hence the checks of relative before levelIndex - 1 is used.
  const size_t levelIndex = paths.size();  // the level's own path, when it is not a root
  std::vector<FileEntry> entries[2];
  uint64_t levelDevice[2] = {0, 0};
  bool levelKeeps[2] = {false, false};
  for (int side = 0; side < 2; ++side) {
    FileFinder* level = levels[side];
    if (!level) continue;
    // What the level's file system keeps decides how its entries are compared: when
    // that cannot be told, the level is as unknown as one that cannot be listed.
    FileIdentity identity;
    // The first code that is not 0 skips the remaining steps. Below the roots the other side is
    // still tried, so both sides can get their own listError.
    int32_t code = IdentityOfOpen(level->fd(), identity);
    if (code == 0) code = keeping_.Of(level->fd(), identity.device, levelKeeps[side]);
    levelDevice[side] = identity.device;
    FileEntry entry;
    while (code == 0 && level->next(entry)) entries[side].push_back(entry);
    if (code == 0) code = level->error();
    if (code != 0) {
      // Not taken for empty: nothing below this level is known on either side.
      if (relative.empty()) {
        rootError = RootError{side, code};
        return false;
      }
      paths[levelIndex - 1].sides[side].listError = code;
    }
    // Holds and the merge below both rely on this order.
    std::sort(entries[side].begin(), entries[side].end(), ByName);
  }
  // True, although nothing was taken from this level: the walk goes on with the next name of the
  // level above.
  if (!relative.empty() &&
      (paths[levelIndex - 1].sides[0].listError || paths[levelIndex - 1].sides[1].listError))
    return true;

  // Names the walk leaves out: the pairs' state files, temporary names of unfinished
  // copies (to be cleared: of a name on either side, of a state file or of a conflict
  // copy) and of a root's probe that was killed, and trash directories.
  const auto leftOut = [&](int side, const FileEntry& entry) {
    if (IsStateFileName(entry.name)) return true;
    const std::string_view of = TempSiblingOf(entry.name);
    // The name alone is not enough to set a file aside: what it was a temporary name for must also
    // be known here, otherwise it stays an ordinary entry of the walk.
    if (entry.kind == EntryKind::File && entry.error == 0 && !of.empty() &&
        (Holds(entries[0], of) || Holds(entries[1], of) || IsStateFileName(of) ||
         of.find(kConflictTag) != std::string_view::npos ||
         (relative.empty() && of == kTargetProbeName))) {
      // The trailing slash is cut off: "a/b/" is kept as "a/b".
      leftovers.push_back({side,
                           relative.empty() ? relative : relative.substr(0, relative.size() - 1),
                           entry.name});
      return true;
    }
    return entry.kind == EntryKind::Directory &&
           trash_.IsTrashDirectory(levels[side]->fd(), entry.name, entry.identity);
  };
  // These point into entries, which must not change from here on.
  std::vector<const FileEntry*> kept[2];
  for (int side = 0; side < 2; ++side)
    for (const FileEntry& entry : entries[side])
      if (!leftOut(side, entry)) kept[side].push_back(&entry);

  // Merges the two sorted lists. With a, c on the first side and a, b on the second, it takes a
  // from both, then b from the second only, then c from the first only.
  for (size_t a = 0, b = 0; a < kept[0].size() || b < kept[1].size();) {
    if (!goOn_()) return false;
    const FileEntry* named[2] = {nullptr, nullptr};
    if (b == kept[1].size() || (a < kept[0].size() && kept[0][a]->name < kept[1][b]->name)) {
      named[0] = kept[0][a++];
    } else if (a == kept[0].size() || kept[1][b]->name < kept[0][a]->name) {
      named[1] = kept[1][b++];
    } else {
      named[0] = kept[0][a++];
      named[1] = kept[1][b++];
    }
    SyncPath path;
    path.path = relative + (named[0] ? named[0] : named[1])->name;
    bool directoryEverywhere = true;
    for (int side = 0; side < 2; ++side) {
      const FileEntry* entry = named[side];
      if (!entry) continue;
      ListedSide& listed = path.sides[side];
      listed.present = true;
      listed.kind = entry->kind;
      listed.size = entry->size;
      listed.writeTimeNs = entry->writeTimeNs;
      listed.changeTimeNs = entry->changeTimeNs;
      listed.inode = entry->identity.inode;
      // levelKeeps speaks only for the level's own file system. An entry on another device, such
      // as a mount point, therefore counts as not kept.
      listed.identityKept = entry->identity.device == levelDevice[side] && levelKeeps[side];
      listed.error = entry->error;
      if (entry->kind == EntryKind::File || entry->kind == EntryKind::Link) ++files[side];
      // A side without the name is skipped above, so a directory that exists on one side only is
      // descended into as well.
      directoryEverywhere =
          directoryEverywhere && entry->kind == EntryKind::Directory && entry->error == 0;
      if (entry->kind == EntryKind::Directory &&
          (entry->identity == roots_[0] || entry->identity == roots_[1] ||
           std::find(above_[side].begin(), above_[side].end(), entry->identity) !=
               above_[side].end()))
        path.loop = true;
    }
    // Taken before path is moved into the list, after which path must not be read.
    const std::string name = path.path.substr(relative.size());
    const bool descend = directoryEverywhere && !path.loop;
    paths.push_back(std::move(path));
    if (!descend) continue;

    // These keep the directories open while the level below is walked; next points into them and
    // stays null for a side without the name.
    std::optional<FileFinder> below[2];
    FileFinder* next[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
      if (!named[side]) continue;
      below[side].emplace(*levels[side], name, "*.*", faAnyFile);
      next[side] = &*below[side];
      if (!below[side]->opened()) paths.back().sides[side].listError = below[side]->error();
      above_[side].push_back(named[side]->identity);
    }
    // Read before descending, while this path is still the last one; the level below appends its
    // own.
    const bool listable = !paths.back().sides[0].listError && !paths.back().sides[1].listError;
    const bool goesOn = !listable || WalkLevel(paths.back().path + "/", next);
    // Popped before a stop is passed on, so above_ matches the current way on both outcomes.
    for (int side = 0; side < 2; ++side)
      if (named[side]) above_[side].pop_back();
    if (!goesOn) return false;
  }
  return true;
}

}  // namespace engine
