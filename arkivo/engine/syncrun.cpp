#include "arkivo/engine/syncrun.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/copyerrors.h"
#include "arkivo/engine/syncpair.h"
#include "arkivo/engine/syncplan.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/entrycheck.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/filecompare.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/filetime.h"
#include "shared/platform/targetdirectory.h"
#include "shared/platform/tempname.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

namespace {

// Counts below this are shown for every file, above it for every such step.
constexpr int32_t kCountStep = 50;
constexpr int kConflictNameAttempts = 100;
constexpr size_t kMaxNameBytes = 255;
// A copy whose failure has been reported already.
constexpr int32_t kReported = -1;

std::string CodeText(int32_t code) { return " (Fehlercode " + IntText(code) + ")"; }

std::string UnreadableText(const std::string& directory, int32_t code) {
  return "Das Verzeichnis " + directory +
         " konnte nicht gelesen werden. Es wurden keine Dateien dieses Verzeichnisses "
         "abgeglichen" +
         CodeText(code) + ".";
}

// "Die Datei", "Das Verzeichnis", "Die Verknüpfung": how a line names an entry.
std::string EntryWord(EntryKind kind) {
  switch (kind) {
    case EntryKind::Directory:
      return "Das Verzeichnis ";
    case EntryKind::Link:
      return "Die Verknüpfung ";
    default:
      return "Die Datei ";
  }
}

// The path's directory below the root ("" for the root) and its name.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string Joined(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// True when the directory holds nothing but the pairs' state files; false also when it
// cannot be listed (the run reports that).
bool IsEmptyDirectory(const std::string& directory) {
  FileFinder finder(directory, "*.*", faAnyFile, FileFinder::Details::KindsOnly);
  FileEntry entry;
  while (finder.next(entry))
    if (!IsStateFileName(entry.name)) return false;
  return finder.error() == 0;
}

// A name's stem and extension as conflict names keep them: a leading dot starts no
// extension (".profile"), nor does a dot at the end.
std::pair<std::string, std::string> StemAndExtension(const std::string& name, size_t room) {
  const size_t dot = name.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && dot + 1 < name.size() && name.size() - dot < room;
  if (!hasExtension) return {name, std::string()};
  return {name.substr(0, dot), name.substr(dot)};
}

// Where a path stands in the walk's list, or paths.end().
std::vector<SyncPath>::const_iterator Find(const std::vector<SyncPath>& paths,
                                           const std::string& path) {
  const auto at = std::lower_bound(paths.begin(), paths.end(), path,
                                   [](const SyncPath& listed, const std::string& wanted) {
                                     return PathBefore(listed.path, wanted);
                                   });
  return at != paths.end() && at->path == path ? at : paths.end();
}

// Decisions whose paths below are not listed, or not decided on their own: the state
// keeps what it held below them when they do not go through.
bool HoldsWhatIsBelow(const SyncPath& path) {
  switch (path.action) {
    case SyncAction::kKindsDiffer:
    case SyncAction::kUnexamined:
    case SyncAction::kUnreadable:
    case SyncAction::kLoop:
      return true;
    case SyncAction::kTrashFirst:
      return path.sides[0].kind == EntryKind::Directory;
    case SyncAction::kTrashSecond:
      return path.sides[1].kind == EntryKind::Directory;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- the whole run

void SyncRun::RunSync(size_t index) {
  try {
    RunSteps(index);
  } catch (const RunFailure& failure) {
    ShowInfo(failure.what(), true);
  } catch (const std::exception& failure) {
    ShowInfo(std::string("Unerwarteter Fehler: ") + failure.what(), true);
  }
}

std::vector<SyncRun::PairPlan> SyncRun::AskAboutPairs(const store::Synchronisation& sync) {
  std::vector<PairPlan> plans;
  for (const store::SyncPair& pair : sync.pairs) {
    const std::string notRun = "Das Verzeichnispaar " + pair.first + " und " + pair.second +
                               " wurde nicht synchronisiert: ";
    // A directory the user chose may be a link to one.
    const bool firstThere = FolderExists(pair.first);
    const bool secondThere = FolderExists(pair.second);
    if (!firstThere && !secondThere) {
      plans.push_back({PairStart::kLeftOut, notRun + "Keines der beiden Verzeichnisse existiert."});
    } else if (!firstThere || !secondThere) {
      const std::string& missing = firstThere ? pair.second : pair.first;
      if (AskYesNo("Das Zielverzeichnis " + missing +
                   " existiert nicht.\rSoll es neu angelegt werden?"))
        plans.push_back({firstThere ? PairStart::kMakeSecond : PairStart::kMakeFirst, {}});
      else
        plans.push_back(
            {PairStart::kDeclined, notRun + "Das Verzeichnis " + missing + " existiert nicht."});
    } else if (const bool firstEmpty = IsEmptyDirectory(pair.first);
               firstEmpty != IsEmptyDirectory(pair.second)) {
      const std::string& empty = firstEmpty ? pair.first : pair.second;
      const std::string& full = firstEmpty ? pair.second : pair.first;
      if (AskYesNo("Das Verzeichnis " + empty + " ist leer.\rSollen alle Dateien aus " + full +
                   " dorthin kopiert werden?"))
        plans.push_back({PairStart::kRun, {}});
      else
        plans.push_back({PairStart::kDeclined, notRun + "Das Verzeichnis " + empty + " ist leer."});
    } else {
      plans.push_back({PairStart::kRun, {}});
    }
  }
  return plans;
}

void SyncRun::RunSteps(size_t index) {
  const store::Synchronisation& sync = store_.Get(index);
  syncName_ = sync.name;
  logFile_ = sync.logFile;
  PairsWalked = 0;
  DirectoryMissing = false;
  const std::vector<PairPlan> plans = AskAboutPairs(sync);
  for (const PairPlan& plan : plans)
    DirectoryMissing =
        DirectoryMissing || plan.start == PairStart::kDeclined || plan.start == PairStart::kLeftOut;
  if (std::all_of(plans.begin(), plans.end(),
                  [](const PairPlan& plan) { return plan.start == PairStart::kDeclined; })) {
    ShowInfo("Es wurde keine Datei kopiert!", true);
    return;
  }

  display_.switchToRunning();
  TotalCopied = 0;
  TotalTrashed = 0;
  RunStatus = 0;
  ErrorsReported = 0;
  RunMessages.clear();
  Conflicts.clear();
  Trashed.clear();
  const double now = Now();
  const std::string time = TimeText(now - std::floor(now));
  conflictMoment_ = DateText(4, std::floor(now)) + " " + time.substr(0, 2) + "." + time.substr(2);
  const CopySession session;  // target directories stay open between the run's copies
  trash_.emplace();

  std::exception_ptr failure;
  try {
    SyncPairs(index, plans);
  } catch (...) {
    failure = std::current_exception();
    RunMessages.push_back(
        "Die Synchronisation wurde durch einen unerwarteten Fehler vorzeitig beendet.");
  }
  EndSteps();
  if (failure) std::rethrow_exception(failure);
}

void SyncRun::SyncPairs(size_t index, const std::vector<PairPlan>& plans) {
  bool storeChanged = false;
  for (size_t pair = 0; pair < plans.size(); ++pair) {
    storeChanged = SyncPair(index, pair, plans[pair]) || storeChanged;
    if (RunStatus == kCancelled) break;
  }
  // The pairs that went through keep their new times also when a later one was cancelled.
  if (storeChanged && store_.SavePending()) {
    if (const int32_t code = store_.Save())
      RunMessages.push_back(LineBreaksAsBlanks(store_.SaveFailureText(code)));
  }
}

bool SyncRun::SyncPair(size_t index, size_t pair, const PairPlan& plan) {
  const int row = static_cast<int>(pair) + 1;
  display_.setResultCell(row, "<<<");
  PairCopied = 0;
  CurrentPair = row;
  PairMark = "OK ";
  pairFailed_ = false;
  trashWaits_[0] = trashWaits_[1] = false;
  writtenRoots_.clear();
  madeNames_.clear();
  old_.reset();
  next_.clear();
  const store::SyncPair directories = store_.Get(index).pairs.at(pair);
  bool storeChanged = false;
  if (Prepare(directories, plan)) {
    const int64_t begin = FileClockNow();
    identity_ = directories.identity;
    const std::string* roots[2] = {&directories.first, &directories.second};
    for (int side = 0; side < 2; ++side) {
      sides_[side].root = *roots[side];
      sides_[side].real = ResolvedPath(*roots[side]);
      sides_[side].open.reset();
    }
    FileFinder finders[2] = {FileFinder(directories.first, "*.*", faAnyFile),
                             FileFinder(directories.second, "*.*", faAnyFile)};
    const bool carried = Synchronise(finders);
    for (Side& side : sides_) side.open.reset();
    if (RunStatus == kCancelled) return false;  // the cell keeps its progress text
    if (carried && Flush()) {
      if (identity_.empty()) {
        // The pair's first run: its identity reaches the store before any state file.
        identity_ = MakePairIdentity();
        store_.SetPairIdentity(index, pair, identity_);
        storeChanged = true;
        if (const int32_t code = store_.Save()) {
          AddError(LineBreaksAsBlanks(store_.SaveFailureText(code)));
          identity_.clear();
        }
      }
      if (!identity_.empty()) WriteState(finders);
      if (!pairFailed_) {
        store_.SetPairTimes(index, pair, {begin, FileClockNow()});
        storeChanged = true;
      }
    }
  }
  ShowCount();
  display_.setResultCell(row, PairMark + IntText(PairCopied));
  return storeChanged;
}

bool SyncRun::Prepare(const store::SyncPair& pair, const PairPlan& plan) {
  if (IsStopCode(RunStatus)) {
    // Nothing more is looked at once the disk is full or a directory cannot be made.
    PairMark = "?? ";
    return false;
  }
  switch (plan.start) {
    case PairStart::kDeclined:
    case PairStart::kLeftOut:
      RunMessages.push_back(std::string());
      AddError(plan.reason);
      return false;
    case PairStart::kMakeFirst:
    case PairStart::kMakeSecond: {
      const std::string& missing = plan.start == PairStart::kMakeFirst ? pair.first : pair.second;
      if (CreateDirectories(missing) != 0) {
        AddError(missing + ": Das Zielverzeichnis konnte nicht angelegt werden.");
        return false;
      }
      break;
    }
    case PairStart::kRun:
      break;
  }
  if (OverlapOf(pair.first, pair.second) != PairOverlap::kApart) {
    AddError("Die Verzeichnisse " + pair.first + " und " + pair.second +
             " liegen ineinander und wurden nicht synchronisiert.");
    return false;
  }
  return true;
}

bool SyncRun::Synchronise(FileFinder roots[2]) {
  currentFileText_ = "Vergleiche " + sides_[0].root + " und " + sides_[1].root;
  display_.setCurrentFileText(currentFileText_);
  SyncWalk walk(*trash_, keeping_, [this] { return GoOn(); });
  if (!walk.Walk(roots[0], roots[1])) {
    if (walk.rootError)
      AddError(
          UnreadableText(AddBackslash(sides_[walk.rootError->side].root), walk.rootError->code));
    return false;
  }
  ++PairsWalked;
  int failedSide = 0;
  if (const int32_t code = ReadState(roots, failedSide)) {
    AddError("Der Stand der Synchronisation in " + sides_[failedSide].root +
             " konnte nicht gelesen werden" + CodeText(code) +
             "; das Verzeichnispaar wurde nicht synchronisiert.");
    return false;
  }
  std::vector<SyncPath>& paths = walk.paths;
  PlanSync(paths, old_ ? &*old_ : nullptr);
  AskBeforeMassTrash(paths, walk.files);

  size_t done = 0;
  for (; done < paths.size() && GoOn(); ++done) Carry(paths[done], paths);
  if (RunStatus == kCancelled) return false;
  // Stopped (a full disk): what was not done keeps its old state.
  for (; done < paths.size(); ++done)
    if (paths[done].action != SyncAction::kBelowTrashed)
      KeepOld(paths[done], HoldsWhatIsBelow(paths[done]));
  ClearLeftovers(walk.leftovers);
  return true;
}

// ---------------------------------------------------------------- the state

int32_t SyncRun::ReadState(FileFinder roots[2], int& failedSide) {
  old_.reset();
  if (identity_.empty()) return 0;
  std::string files[2];
  bool missing = false;
  for (int side = 0; side < 2; ++side) {
    const int32_t code = ReadRegularFileAt(roots[side].fd(), StateFileName(identity_), files[side]);
    missing = missing || code == kErrorFileNotFound;
    if (code != 0 && code != kErrorFileNotFound) {
      failedSide = side;
      return code;
    }
  }
  if (!missing) old_ = DecodeState(files[0], files[1], identity_);
  return 0;
}

void SyncRun::WriteState(FileFinder roots[2]) {
  std::sort(next_.begin(), next_.end(),
            [](const StateEntry& a, const StateEntry& b) { return PathBefore(a.path, b.path); });
  next_.erase(
      std::unique(next_.begin(), next_.end(),
                  [](const StateEntry& a, const StateEntry& b) { return a.path == b.path; }),
      next_.end());
  if (old_ && old_->entries == next_) return;  // both files hold it already
  // A serial above every one either side holds, so that no older copy of a side's file
  // can ever match a newer one of the other.
  PairState state{old_ ? old_->serial : 0, std::move(next_)};
  for (int side = 0; side < 2; ++side) {
    std::string file;
    if (ReadRegularFileAt(roots[side].fd(), StateFileName(identity_), file) == 0)
      if (const std::optional<uint64_t> serial = StateSerial(file, identity_, side))
        state.serial = std::max(state.serial, *serial);
  }
  ++state.serial;
  for (int side = 0; side < 2; ++side) {
    const int32_t code = WriteFileAtomicAt(roots[side].fd(), StateFileName(identity_),
                                           EncodeState(identity_, state, side));
    if (code != 0)
      AddError("Der Stand der Synchronisation konnte in " + sides_[side].root +
               " nicht gespeichert werden" + CodeText(code) +
               "; der nächste Lauf vergleicht die Dateien beider Seiten.");
  }
}

void SyncRun::RecordListed(const SyncPath& path) {
  const ListedSide& a = path.sides[0];
  const ListedSide& b = path.sides[1];
  if (!a.takesPart() || !b.takesPart()) return;
  StateEntry entry{path.path, a.kind, a.kind == EntryKind::Directory ? 0 : a.size, {}};
  if (a.kind != EntryKind::Directory) {
    entry.sides[0] = a.record();
    entry.sides[1] = b.record();
  }
  next_.push_back(std::move(entry));
}

bool SyncRun::RecordNow(const std::string& path, const ListedSide* known, int knownSide) {
  std::optional<ListedEntry> now[2];
  for (int side = 0; side < 2; ++side) {
    if (known && side == knownSide) {
      now[side] = known->listed();
      continue;
    }
    const int fd = LevelFd(side, path);
    bool keeps = false;
    if (fd < 0 || keeping_.At(fd, keeps) != 0) return false;
    now[side] = ListEntryAt(fd, NameOf(path), keeps);
    if (!now[side]) return false;
  }
  const EntryKind kind = now[0]->kind;
  if (now[1]->kind != kind) return false;
  StateEntry entry{path, kind, 0, {}};
  if (kind != EntryKind::Directory) {
    if (now[0]->size != now[1]->size) return false;  // not what was copied
    entry.size = now[0]->size;
    for (int side = 0; side < 2; ++side) {
      const ListedEntry& listed = *now[side];
      entry.sides[side] = listed.identityKept ? SideRecord{listed.writeTimeNs, listed.changeTimeNs,
                                                           listed.inode, true}
                                              : SideRecord{listed.writeTimeNs, 0, 0, false};
    }
  }
  next_.push_back(std::move(entry));
  return true;
}

void SyncRun::KeepOld(const SyncPath& path, bool withBelow) {
  if (!old_) return;
  const std::vector<StateEntry>& entries = old_->entries;
  auto at = std::lower_bound(entries.begin(), entries.end(), path.path,
                             [](const StateEntry& entry, const std::string& wanted) {
                               return PathBefore(entry.path, wanted);
                             });
  if (at != entries.end() && at->path == path.path) next_.push_back(*at++);
  for (; withBelow && at != entries.end() && LiesBelow(at->path, path.path); ++at)
    next_.push_back(*at);
}

// ---------------------------------------------------------------- deletions

void SyncRun::AskBeforeMassTrash(const std::vector<SyncPath>& paths, const size_t files[2]) {
  const TrashCount count = CountTrash(paths);
  for (int side = 0; side < 2; ++side) {
    const size_t moved = count.files[side];
    if (moved == 0 || (moved <= kMassTrashFiles && 2 * moved <= files[side])) continue;
    const std::string& here = sides_[side].root;
    const std::string& there = sides_[1 - side].root;
    const std::string number = IntText(static_cast<int64_t>(moved));
    if (MassTrashConfirmed || AskYesNo(number + " Dateien sind in " + there +
                                       " nicht mehr vorhanden.\rSollen sie auch in " + here +
                                       " in den Papierkorb verschoben werden?"))
      continue;
    trashWaits_[side] = true;
    AddError(number + " Dateien, die in " + there + " nicht mehr vorhanden sind, wurden in " +
             here +
             " nicht in den Papierkorb verschoben (Antwort \"Nein\"); der nächste Lauf fragt "
             "erneut.");
  }
}

void SyncRun::MoveToTrash(const SyncPath& path, int side) {
  const ListedSide& listed = path.sides[side];
  const std::string full = FullPath(side, path.path);
  const int fd = LevelFd(side, path.path);
  if (fd < 0) {
    KeepOld(path, true);
    return;
  }
  currentFileText_.assign("In den Papierkorb: ").append(full);
  display_.setCurrentFileText(currentFileText_);
  const std::string directory = DirectoryOf(path.path);
  const std::string real =
      directory.empty() ? sides_[side].real
                        : (sides_[side].real == "/" ? "" : sides_[side].real) + "/" + directory;
  const TrashResult result = trash_->Move(fd, real, NameOf(path.path), listed.listed());
  const std::string what = EntryWord(listed.kind) + full;
  const std::string there = sides_[1 - side].root;
  switch (result.outcome) {
    case TrashOutcome::kMoved:
      ++TotalTrashed;
      Trashed.push_back(full);
      if (std::find(writtenRoots_.begin(), writtenRoots_.end(), sides_[side].root) ==
          writtenRoots_.end())
        writtenRoots_.push_back(sides_[side].root);
      return;
    case TrashOutcome::kChanged:
      AddError(what +
               " wurde während der Synchronisation geändert und deshalb nicht in den "
               "Papierkorb verschoben; der nächste Lauf gleicht sie ab.");
      break;
    case TrashOutcome::kNoTrash:
      AddError(what + " ist in " + there +
               " gelöscht worden, ließ sich aber nicht in den Papierkorb verschieben: ihr "
               "Datenträger hat keinen Papierkorb, den Arkivo benutzen kann" +
               CodeText(result.code) + ". Sie bleibt erhalten.");
      break;
    case TrashOutcome::kFailed:
      AddError(what + " konnte nicht in den Papierkorb verschoben werden" + CodeText(result.code) +
               "; sie bleibt erhalten.");
      if (IsStopCode(result.code)) RunStatus = result.code;
      break;
  }
  KeepOld(path, true);
}

void SyncRun::ClearLeftovers(const std::vector<Leftover>& leftovers) {
  for (size_t first = 0; first < leftovers.size();) {
    // The leftovers of one directory lie together.
    size_t end = first;
    while (end < leftovers.size() && leftovers[end].side == leftovers[first].side &&
           leftovers[end].directory == leftovers[first].directory)
      ++end;
    const auto ours = [&](std::string_view of) {
      for (size_t i = first; i < end; ++i)
        if (TempSiblingOf(leftovers[i].name) == of) return true;
      return false;
    };
    const std::string directory = leftovers[first].directory.empty()
                                      ? sides_[leftovers[first].side].root
                                      : FullPath(leftovers[first].side, leftovers[first].directory);
    if (const int32_t code = RemoveTempSiblings(directory, ours))
      AddError("Unvollständige Kopien eines abgebrochenen Laufs in " + directory +
               " konnten nicht entfernt werden" + CodeText(code) + ".");
    first = end;
  }
}

// ---------------------------------------------------------------- the decisions

void SyncRun::Carry(SyncPath& path, const std::vector<SyncPath>& paths) {
  const auto both = [&](int32_t ListedSide::*field, auto line) {
    for (int side = 0; side < 2; ++side)
      if (path.sides[side].present && path.sides[side].*field != 0)
        AddError(line(side, path.sides[side].*field));
  };
  switch (path.action) {
    case SyncAction::kInSync:
      RecordListed(path);
      return;
    case SyncAction::kCompare:
      CompareBoth(path, paths);
      return;
    case SyncAction::kCopyToFirst:
    case SyncAction::kCopyToSecond:
      CopyOver(path, path.action == SyncAction::kCopyToFirst ? 0 : 1);
      return;
    case SyncAction::kTrashFirst:
    case SyncAction::kTrashSecond: {
      const int side = path.action == SyncAction::kTrashFirst ? 0 : 1;
      if (trashWaits_[side])
        KeepOld(path, true);  // reported with the answer
      else
        MoveToTrash(path, side);
      return;
    }
    case SyncAction::kBelowTrashed:
    case SyncAction::kNotTakingPart:
      return;
    case SyncAction::kKindsDiffer:
      AddError("Die Einträge " + FullPath(0, path.path) + " und " + FullPath(1, path.path) +
               " sind verschiedener Art (Datei, Verzeichnis, Verknüpfung); keiner von beiden "
               "wurde kopiert.");
      break;
    case SyncAction::kUnexamined:
      both(&ListedSide::error, [&](int side, int32_t code) {
        return EntryWord(path.sides[side].kind) + FullPath(side, path.path) +
               " konnte nicht untersucht werden" + CodeText(code) + ".";
      });
      break;
    case SyncAction::kUnreadable:
      both(&ListedSide::listError, [&](int side, int32_t code) {
        return UnreadableText(FullPath(side, path.path) + "/", code);
      });
      break;
    case SyncAction::kLoop:
      for (int side = 0; side < 2; ++side)
        if (path.sides[side].present)
          AddError("Das Verzeichnis " + FullPath(side, path.path) +
                   " führt zurück in eines der beiden Verzeichnisse des Paares oder darüber "
                   "(etwa durch eine Einbindung mit \"mount --bind\") und wurde übergangen.");
      break;
  }
  KeepOld(path, true);
}

void SyncRun::CompareBoth(const SyncPath& path, const std::vector<SyncPath>& paths) {
  const int first = LevelFd(0, path.path);
  const int second = first < 0 ? -1 : LevelFd(1, path.path);
  if (second < 0) {
    KeepOld(path, false);
    return;
  }
  const std::string name = NameOf(path.path);
  bool same = false;
  if (const int32_t code = CompareEntries(first, name, second, name, same)) {
    AddError("Die Dateien " + FullPath(0, path.path) + " und " + FullPath(1, path.path) +
             " konnten nicht verglichen werden" + CodeText(code) + ".");
    KeepOld(path, false);
  } else if (same) {
    RecordListed(path);
  } else {
    ResolveConflict(path, paths);
  }
}

void SyncRun::CopyOver(const SyncPath& path, int to) {
  const int from = 1 - to;
  const ListedSide& source = path.sides[from];
  if (source.kind == EntryKind::Directory) {
    // Made on the side that lacks it, empty or not.
    const int32_t code =
        MakeDirectoryBelowRoot(sides_[to].root, path.path, FullPath(from, path.path));
    if (code != 0) {
      const std::string made = FullPath(to, path.path);
      if (code == kErrorDirectory)
        AddError(made + ": Das Zielverzeichnis konnte nicht angelegt werden.");
      else
        AddError("Das Verzeichnis " + made + " konnte nicht angelegt werden" + CodeText(code) +
                 ".");
      if (IsStopCode(code)) RunStatus = code;
      KeepOld(path, false);
      return;
    }
    if (std::find(writtenRoots_.begin(), writtenRoots_.end(), sides_[to].root) ==
        writtenRoots_.end())
      writtenRoots_.push_back(sides_[to].root);
    next_.push_back({path.path, EntryKind::Directory, 0, {}});
    return;
  }
  const ListedSide& target = path.sides[to];
  const ListedEntry expected = target.listed();
  const int32_t code = CopyEntry(from, path.path, to, path.path, target.present,
                                 target.present ? &expected : nullptr);
  if (code != 0) {
    if (code != kReported) ReportCopyFailure(code, from, path.path, FullPath(to, path.path));
    KeepOld(path, false);
  } else if (!RecordNow(path.path, &source, from)) {
    KeepOld(path, false);
  }
}

std::optional<std::string> SyncRun::KeepLoser(const SyncPath& path, int loser,
                                              const std::vector<SyncPath>& paths, bool& made) {
  const std::string directory = DirectoryOf(path.path);
  const std::string name = NameOf(path.path);
  const ListedSide& kept = path.sides[loser];
  const int fd = LevelFd(loser, path.path);
  if (fd < 0) return std::nullopt;
  const std::string tag = " (Konflikt ";
  const auto [stem, extension] = StemAndExtension(name, kMaxNameBytes);
  // A copy of the same content that an earlier run kept before it was interrupted.
  const std::string prefix = Joined(directory, stem + tag);
  for (auto at = std::lower_bound(paths.begin(), paths.end(), prefix,
                                  [](const SyncPath&listed, const std::string&wanted) {
                                    return PathBefore(listed.path, wanted);
                                  });
       at != paths.end() && at->path.starts_with(prefix); ++at) {
    const ListedSide& candidate = at->sides[loser];
    const std::string candidateName = NameOf(at->path);
    if (DirectoryOf(at->path) != directory || !candidate.present || candidate.kind != kept.kind ||
        candidate.size != kept.size || !candidateName.ends_with(")" + extension))
      continue;
    bool same = false;
    if (CompareEntries(fd, name, fd, candidateName, same) == 0 && same) {
      made = false;
      return candidateName;
    }
  }
  for (int attempt = 1; attempt <= kConflictNameAttempts; ++attempt) {
    const std::string moment = tag + conflictMoment_ +
                               (attempt > 1 ? ", " + std::to_string(attempt) : std::string()) + ")";
    // A name holds at most 255 bytes: the stem gives way, cut where a character begins.
    const auto [ownStem, ownExtension] = StemAndExtension(name, kMaxNameBytes - moment.size());
    std::string cutStem = ownStem;
    const size_t room = kMaxNameBytes - moment.size() - ownExtension.size();
    if (cutStem.size() > room) {
      size_t cut = room;
      while (cut > 0 && (static_cast<unsigned char>(cutStem[cut]) & 0xC0) == 0x80) --cut;
      cutStem.resize(cut);
    }
    const std::string candidate = cutStem + moment + ownExtension;
    const std::string candidatePath = Joined(directory, candidate);
    if (Find(paths, candidatePath) != paths.end() ||
        std::find(madeNames_.begin(), madeNames_.end(), candidatePath) != madeNames_.end())
      continue;
    bool taken = false;
    for (int side = 0; side < 2 && !taken; ++side) {
      const int levelFd = LevelFd(side, path.path);
      taken = levelFd < 0 || ListEntryAt(levelFd, candidate, false).has_value();
    }
    if (taken) continue;
    madeNames_.push_back(candidatePath);
    // Into its own directory first: from then on its content cannot be lost.
    const int32_t code = CopyEntry(loser, path.path, loser, candidatePath, false, nullptr);
    if (code == kErrorFileExists) continue;  // made meanwhile by someone else
    if (code != 0) {
      if (code != kReported)
        ReportCopyFailure(code, loser, path.path, FullPath(loser, candidatePath));
      return std::nullopt;
    }
    made = true;
    return candidate;
  }
  AddError("Für " + EntryWord(kept.kind) + FullPath(loser, path.path) +
           " wurde kein freier Name gefunden, unter dem sie aufbewahrt werden kann; sie wurde "
           "nicht ersetzt.");
  return std::nullopt;
}

void SyncRun::ResolveConflict(const SyncPath& path, const std::vector<SyncPath>& paths) {
  // The newer keeps the name; of two equally old ones the first directory's.
  const int winner = path.sides[1].writeTimeNs > path.sides[0].writeTimeNs ? 1 : 0;
  const int loser = 1 - winner;
  bool made = false;
  const std::optional<std::string> kept = KeepLoser(path, loser, paths, made);
  if (!kept) {
    KeepOld(path, false);
    return;
  }
  const std::string keptPath = Joined(DirectoryOf(path.path), *kept);
  bool keptBoth = false;
  if (made) {
    const int32_t code = CopyEntry(loser, keptPath, winner, keptPath, false, nullptr);
    keptBoth = code == 0;
    if (code != 0 && code != kReported)
      ReportCopyFailure(code, loser, keptPath, FullPath(winner, keptPath));
    if (keptBoth) RecordNow(keptPath, nullptr, -1);
  } else {
    const auto listed = Find(paths, keptPath);
    keptBoth = listed != paths.end() && listed->sides[winner].present;
  }

  const ListedEntry expected = path.sides[loser].listed();
  const int32_t code = CopyEntry(winner, path.path, loser, path.path, true, &expected);
  const bool replaced = code == 0;
  if (!replaced && code != kReported)
    ReportCopyFailure(code, winner, path.path, FullPath(loser, path.path));
  const std::string where = keptBoth ? "in beiden Verzeichnissen"
                                     : "im Verzeichnis " + FullPath(loser, DirectoryOf(path.path));
  const std::string loserPath = FullPath(loser, path.path);
  if (replaced) {
    const bool newer = path.sides[winner].writeTimeNs != path.sides[loser].writeTimeNs;
    Conflicts.push_back(EntryWord(path.sides[loser].kind) + loserPath + " wurde durch die " +
                        (newer ? "neuere " : "gleich alte ") + FullPath(winner, path.path) +
                        " ersetzt; ihr bisheriger Inhalt ist " + where + " als \"" + *kept +
                        "\" erhalten.");
    if (!RecordNow(path.path, &path.sides[winner], winner)) KeepOld(path, false);
  } else {
    std::string itself = EntryWord(path.sides[loser].kind);
    itself[0] = 'd';  // within the sentence
    Conflicts.push_back("Der Inhalt von " + loserPath + " ist " + where + " als \"" + *kept +
                        "\" erhalten; " + itself + loserPath + " selbst wurde nicht ersetzt.");
    KeepOld(path, false);
  }
}

// ---------------------------------------------------------------- copies

int SyncRun::LevelFd(int side, const std::string& path) {
  Side& own = sides_[side];
  const std::string directory = DirectoryOf(path);
  if (own.open && own.openDirectory == directory) return own.open->fd();
  own.open.reset();
  FileFinder level = FileFinder::Below(own.root, directory.empty() ? directory : directory + "/",
                                       "*.*", faAnyFile, FileFinder::Details::KindsOnly);
  if (!level.opened()) {
    AddError("Das Verzeichnis " + FullPath(side, directory) + " konnte nicht geöffnet werden" +
             CodeText(level.error()) + ".");
    return -1;
  }
  own.openDirectory = directory;
  own.open.emplace(std::move(level));
  return own.open->fd();
}

std::string SyncRun::FullPath(int side, const std::string& path) const {
  return path.empty() ? sides_[side].root : AddBackslash(sides_[side].root) + path;
}

int32_t SyncRun::CopyEntry(int from, const std::string& path, int to, const std::string& targetPath,
                           bool overwrite, const ListedEntry* expected) {
  const std::string source = FullPath(from, path);
  currentFileText_.assign("Kopiere ").append(source);
  display_.setCurrentFileText(currentFileText_);
  const int sourceFd = LevelFd(from, path);
  if (sourceFd < 0) return kReported;
  try {
    const CopyResult result = CopyOneFile(source, FullPath(to, targetPath), overwrite, true,
                                          sides_[to].root, sourceFd, expected);
    if (result.code != 0) {
      lastFailure_ = result;
      return result.code;
    }
  } catch (const std::exception& failure) {
    RunStatus = kUnexpectedFailure;
    AddError("Beim Kopieren von " + source +
             " ist ein unerwarteter Fehler aufgetreten: " + failure.what());
    return kReported;
  }
  if (std::find(writtenRoots_.begin(), writtenRoots_.end(), sides_[to].root) == writtenRoots_.end())
    writtenRoots_.push_back(sides_[to].root);
  ++TotalCopied;
  ++PairCopied;
  if (TotalCopied < kCountStep || TotalCopied % kCountStep == 0) {
    ShowCount();
    display_.setResultCell(CurrentPair, "<<< " + IntText(PairCopied));
  }
  return 0;
}

void SyncRun::ReportCopyFailure(int32_t code, int from, const std::string& path,
                                const std::string& targetPath) {
  if (code == kErrorTargetChanged) {
    AddError("Die Datei " + targetPath +
             " wurde während der Synchronisation geändert und deshalb nicht ersetzt; der "
             "nächste Lauf gleicht sie ab.");
    return;
  }
  for (const std::string& line : CopyErrorLines({lastFailure_, FullPath(from, path), targetPath}))
    AddError(line);
  if (IsStopCode(code)) RunStatus = code;
}

bool SyncRun::Flush() {
  std::vector<std::string> directories = writtenRoots_;
  for (const std::string& trash : trash_->UsedDirectories()) directories.push_back(trash);
  std::string failed;
  const int32_t code = FlushFileSystems(directories, failed);
  if (code == 0) return true;
  AddError("Die kopierten Dateien konnten nicht vollständig auf den Datenträger " + failed +
           " geschrieben werden (Fehlercode " + IntText(code) + ").");
  return false;
}

void SyncRun::EndSteps() {
  if (RunStatus == kCancelled) AddCancelNote();
  display_.switchToFinished();
  WriteSyncReport();
  if (RunStatus == kUnexpectedFailure)
    ShowInfo("Bei der Synchronisation ist ein unerwarteter Fehler aufgetreten.", true);
  else if (RunStatus == kCancelled)
    ShowInfo("Die Synchronisation wurde abgebrochen.", false);
  ErrorsReported = RunMessages.size();
  std::vector<std::string>().swap(RunMessages);
  std::vector<std::string>().swap(Conflicts);
  std::vector<std::string>().swap(Trashed);
  trash_.reset();
}

void SyncRun::AddError(const std::string& line) {
  RunMessages.push_back(line);
  PairMark = "?? ";
  pairFailed_ = true;
}

void SyncRun::AddCancelNote() {
  RunMessages.push_back("Die Synchronisation wurde durch den Benutzer abgebrochen.");
}

void SyncRun::ShowCount() { display_.setCountText(CopiedCountText(TotalCopied)); }

bool SyncRun::GoOn() {
  display_.pump();
  return !IsStopCode(RunStatus);
}

}  // namespace engine
