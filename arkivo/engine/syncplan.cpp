#include "arkivo/engine/syncplan.h"

namespace engine {

using platform::EntryKind;

namespace {

SyncAction CopyTo(int side) {
  return side == 0 ? SyncAction::kCopyToFirst : SyncAction::kCopyToSecond;
}
SyncAction TrashOn(int side) {
  return side == 0 ? SyncAction::kTrashFirst : SyncAction::kTrashSecond;
}

// The decision for one path on its own; a directory that would go into the trash is
// decided again once what lies below it is known.
SyncAction Decide(const SyncPath& path) {
  const ListedSide& a = path.sides[0];
  const ListedSide& b = path.sides[1];
  if (a.present && b.present && a.kind != b.kind) return SyncAction::kKindsDiffer;
  if ((a.present && a.error) || (b.present && b.error)) return SyncAction::kUnexamined;
  if (a.listError || b.listError) return SyncAction::kUnreadable;
  if (path.loop) return SyncAction::kLoop;
  if (!a.takesPart() && !b.takesPart()) return SyncAction::kNotTakingPart;
  const StateEntry* state = path.state;
  if (a.present && b.present) {
    if (a.kind == EntryKind::Directory) return SyncAction::kInSync;
    if (!state || state->kind != a.kind) return SyncAction::kCompare;
    const bool firstChanged = ChangedSince(a, *state, 0);
    const bool secondChanged = ChangedSince(b, *state, 1);
    if (firstChanged && secondChanged) return SyncAction::kCompare;
    if (firstChanged) return SyncAction::kCopyToSecond;
    if (secondChanged) return SyncAction::kCopyToFirst;
    return SyncAction::kInSync;
  }
  const int there = a.present ? 0 : 1;
  if (state && !ChangedSince(path.sides[there], *state, there)) return TrashOn(there);
  return CopyTo(1 - there);
}

bool GoesToTrash(SyncAction action) {
  return action == SyncAction::kTrashFirst || action == SyncAction::kTrashSecond;
}

// A directory that goes into the trash, or lies below one that does.
bool TrashedDirectoryOrBelow(const SyncPath& path) {
  if (path.action == SyncAction::kBelowTrashed) return true;
  const int side = path.action == SyncAction::kTrashFirst ? 0 : 1;
  return GoesToTrash(path.action) && path.sides[side].kind == EntryKind::Directory;
}

}  // namespace

bool ChangedSince(const ListedSide& listed, const StateEntry& state, int side) {
  if (listed.kind != state.kind) return true;
  if (listed.kind == EntryKind::Directory) return false;
  const SideRecord& record = state.sides[side];
  if (listed.size != state.size || listed.writeTimeNs != record.writeTimeNs ||
      listed.identityKept != record.identityKept)
    return true;
  return listed.identityKept &&
         (listed.inode != record.inode || listed.changeTimeNs != record.changeTimeNs);
}

void PlanSync(std::vector<SyncPath>& paths, const PairState* state) {
  // The state's entries and the paths are both in the walk's order.
  size_t next = 0;
  const size_t count = state ? state->entries.size() : 0;
  std::vector<size_t> parents(paths.size(), SIZE_MAX);
  std::vector<size_t> open;  // the directories above the current path
  for (size_t i = 0; i < paths.size(); ++i) {
    SyncPath& path = paths[i];
    while (next < count && PathBefore(state->entries[next].path, path.path)) ++next;
    path.state =
        next < count && state->entries[next].path == path.path ? &state->entries[next] : nullptr;
    path.action = Decide(path);
    while (!open.empty() && !LiesBelow(path.path, paths[open.back()].path)) open.pop_back();
    if (!open.empty()) parents[i] = open.back();
    open.push_back(i);
  }

  // A directory goes into the trash whole only when everything below it does (FIFOs,
  // sockets and device nodes go with it); children come after their parents, so the
  // last path is looked at first.
  std::vector<bool> whole(paths.size(), true);
  for (size_t i = paths.size(); i-- > 0;) {
    const SyncAction action = paths[i].action;
    const bool clean = (GoesToTrash(action) || action == SyncAction::kNotTakingPart) && whole[i];
    if (!clean && parents[i] != SIZE_MAX) whole[parents[i]] = false;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    SyncPath& path = paths[i];
    if (parents[i] != SIZE_MAX && TrashedDirectoryOrBelow(paths[parents[i]])) {
      path.action = SyncAction::kBelowTrashed;
    } else if (GoesToTrash(path.action) && !whole[i]) {
      // Something below it changed: the directory comes back on the other side.
      path.action = path.action == SyncAction::kTrashFirst ? SyncAction::kCopyToSecond
                                                           : SyncAction::kCopyToFirst;
    }
  }
}

TrashCount CountTrash(const std::vector<SyncPath>& paths) {
  TrashCount count;
  for (const SyncPath& path : paths) {
    int side = -1;
    if (path.action == SyncAction::kTrashFirst || path.action == SyncAction::kTrashSecond)
      side = path.action == SyncAction::kTrashFirst ? 0 : 1;
    else if (path.action == SyncAction::kBelowTrashed)
      side = path.sides[0].present ? 0 : 1;
    if (side >= 0 && path.sides[side].kind != EntryKind::Directory) ++count.files[side];
  }
  return count;
}

}  // namespace engine
