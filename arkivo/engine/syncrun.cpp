/*
 * Synchronises the directory pairs of one synchronisation, copying in both directions. All
 * questions come first; then each pair is prepared, walked level by level from its two roots,
 * flushed and given its new times. A level merges the two sorted listings, settles files before
 * directories, and descends through SyncDirectory, which calls SyncLevel again. The members for
 * the current pair and level are shared by all steps and are overwritten on the way down, so the
 * order of steps within a level matters. Errors are collected, and RunStatus carries a
 * cancellation or a stop through every loop.
 */
#include "arkivo/engine/syncrun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/copyerrors.h"
#include "arkivo/engine/syncpair.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/filecompare.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/filetime.h"
#include "shared/platform/targetdirectory.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

namespace {

// Counts below this are shown for every file, above it for every such step.
constexpr int32_t kCountStep = 50;
// FAT-formatted sticks keep last-write times to 2 seconds.
constexpr int64_t kSameTimeNs = 2'000'000'000;
// The upper bound of the search for a free conflict name; after it the file is left unreplaced.
constexpr int kConflictNameAttempts = 100;
constexpr size_t kMaxNameBytes = 255;
// A copy whose failure has been reported already.
constexpr int32_t kReported = -1;

// The same order as in the merge of SyncLevel and the search in Holds; all three must agree.
bool ByName(const FileEntry& a, const FileEntry& b) { return a.name < b.name; }

// A binary search, so the entries must be sorted by ByName, as ListLevel leaves them.
bool Holds(const std::vector<FileEntry>& sorted, const std::string& name) {
  const auto at =
      std::lower_bound(sorted.begin(), sorted.end(), name,
                       [](const FileEntry& e, const std::string& n) { return e.name < n; });
  return at != sorted.end() && at->name == name;
}

std::string CodeText(int32_t code) { return " (Fehlercode " + IntText(code) + ")"; }

std::string UnreadableText(const std::string& directory, int32_t code) {
  return "Das Verzeichnis " + directory +
         " konnte nicht gelesen werden. Es wurden keine Dateien dieses Verzeichnisses "
         "abgeglichen" +
         CodeText(code) + ".";
}

// True when the directory holds no entry at all; false also when it cannot be listed
// (the run reports that).
bool IsEmptyDirectory(const std::string& directory) {
  FileFinder finder(directory, "*.*", faAnyFile, FileFinder::Details::KindsOnly);
  FileEntry entry;
  return !finder.next(entry) && finder.error() == 0;
}

}  // namespace

// ---------------------------------------------------------------- the whole run

void SyncRun::RunSync(size_t index) {
  try {
    RunSteps(index);
  } catch (const RunFailure& failure) {
    // The failure's own text is complete, as when the log could not be written; other exceptions
    // get a prefix.
    ShowInfo(failure.what(), true);
  } catch (const std::exception& failure) {
    ShowInfo(std::string("Unerwarteter Fehler: ") + failure.what(), true);
  }
}

// Returns one plan per pair in the order of the pairs, because SyncPairs matches them by index.
// Every question is asked here, before the dialog switches to running and anything is copied.
std::vector<SyncRun::PairPlan> SyncRun::AskAboutPairs(const store::Synchronisation& sync) {
  std::vector<PairPlan> plans;
  for (const store::SyncPair& pair : sync.pairs) {
    const std::string notRun = "Das Verzeichnispaar " + pair.first + " und " + pair.second +
                               " wurde nicht synchronisiert: ";
    // A directory the user chose may be a link to one.
    const bool firstThere = FolderExists(pair.first);
    const bool secondThere = FolderExists(pair.second);
    if (!firstThere && !secondThere) {
      // Left out, not declined: nobody was asked, so the run still starts and its log tells why
      // the pair was skipped.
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
      // Exactly one of the two is empty here. Two empty directories, or two with content, run
      // without a question.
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
  const std::vector<PairPlan> plans = AskAboutPairs(sync);
  // This also holds for a synchronisation without pairs. The run then ends before the dialog
  // switches, and no log is written.
  if (std::all_of(plans.begin(), plans.end(),
                  [](const PairPlan& plan) { return plan.start == PairStart::kDeclined; })) {
    ShowInfo("Es wurde keine Datei kopiert!", true);
    return;
  }

  display_.switchToRunning();
  TotalCopied = 0;
  RunStatus = 0;
  RunMessages.clear();
  Conflicts.clear();
  const double now = Now();
  const std::string time = TimeText(now - std::floor(now));
  // The time text is split after its second character, so "1405" becomes "14.05". The moment is
  // taken once, so all conflict names of a run carry the same one.
  conflictMoment_ = DateText(4, std::floor(now)) + " " + time.substr(0, 2) + "." + time.substr(2);
  const CopySession session;  // target directories stay open between the run's copies

  // The exception is held back so that EndSteps can still restore the dialog and write the log;
  // RunSync shows it afterwards.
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
  bool timesStored = false;
  for (size_t pair = 0; pair < plans.size(); ++pair) {
    // The call stands before the "||": the other way round, one stored pair would keep all later
    // pairs from running.
    timesStored = SyncPair(index, pair, plans[pair]) || timesStored;
    if (RunStatus == kCancelled) break;
  }
  // The pairs that went through keep their new times also when a later one was cancelled.
  if (timesStored) {
    // Saved once for all pairs. A failure goes straight into the messages, since the result cells
    // are already final.
    if (const int32_t code = store_.Save())
      RunMessages.push_back(LineBreaksAsBlanks(store_.SaveFailureText(code)));
  }
}

// Runs one pair and returns whether its new times were put into the store; saving them is left to
// SyncPairs.
bool SyncRun::SyncPair(size_t index, size_t pair, const PairPlan& plan) {
  const int row = static_cast<int>(pair) + 1;
  display_.setResultCell(row, "<<<");
  PairCopied = 0;
  CurrentPair = row;
  PairMark = "OK ";
  pairFailed_ = false;
  writtenRoots_.clear();
  const store::SyncPair directories = store_.Get(index).pairs.at(pair);
  bool stored = false;
  if (Prepare(directories, plan)) {
    lastSync_ = directories.lastSync;
    // Taken before the listings, so a file changed while the run is under way has a write time
    // after the begin and counts as changed next time.
    const int64_t begin = FileClockNow();
    first_ = {directories.first, AddBackslash(directories.first), nullptr};
    second_ = {directories.second, AddBackslash(directories.second), nullptr};
    {
      // The root finders live only in this block; the finder pointers of first_ and second_ must
      // not be used after it.
      FileFinder firstRoot(directories.first, "*.*", faAnyFile);
      FileFinder secondRoot(directories.second, "*.*", faAnyFile);
      SyncLevel(std::string(), firstRoot, secondRoot);
    }
    // A cancelled pair is not flushed and keeps its former times, so the next run judges its files
    // by those.
    if (RunStatus == kCancelled) return false;  // the cell keeps its progress text
    // Times are stored only for a pair without any error whose copies were flushed. Otherwise the
    // next run would take files for synchronised that never arrived.
    if (!pairFailed_ && !IsStopCode(RunStatus) && Flush()) {
      store_.SetPairTimes(index, pair, {begin, FileClockNow()});
      stored = true;
    }
  }
  // Catches up with copies that the count step left undrawn: after 73 copies the last count drawn
  // was 50.
  ShowCount();
  display_.setResultCell(row, PairMark + IntText(PairCopied));
  return stored;
}

// Decides whether the pair can be walked, and makes a missing directory the user agreed to. On
// false the reason is in the messages, or an earlier pair has stopped the run.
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
      // Made before the overlap is tested, so that the test sees the directory where it really
      // lies.
      if (CreateDirectories(missing) != 0) {
        AddError(missing + ": Das Zielverzeichnis konnte nicht angelegt werden.");
        return false;
      }
      break;
    }
    case PairStart::kRun:
      break;
  }
  // Tested at each run, not only when the pair is entered, because a link may lead elsewhere by
  // now.
  if (OverlapOf(pair.first, pair.second) != PairOverlap::kApart) {
    AddError("Die Verzeichnisse " + pair.first + " und " + pair.second +
             " liegen ineinander und wurden nicht synchronisiert.");
    return false;
  }
  return true;
}

bool SyncRun::Flush() {
  std::string failed;
  const int32_t code = FlushFileSystems(writtenRoots_, failed);
  if (code == 0) return true;
  AddError("Die kopierten Dateien konnten nicht vollständig auf den Datenträger " + failed +
           " geschrieben werden (Fehlercode " + IntText(code) + ").");
  return false;
}

void SyncRun::EndSteps() {
  // The note must be added before the report is written, or the log would not mention the
  // cancellation.
  if (RunStatus == kCancelled) AddCancelNote();
  display_.switchToFinished();
  WriteSyncReport();
  if (RunStatus == kUnexpectedFailure)
    ShowInfo("Bei der Synchronisation ist ein unerwarteter Fehler aufgetreten.", true);
  else if (RunStatus == kCancelled)
    ShowInfo("Die Synchronisation wurde abgebrochen.", false);
  // Swapping with an empty vector gives back the memory too, which clear() would not have to do.
  std::vector<std::string>().swap(RunMessages);
  std::vector<std::string>().swap(Conflicts);
}

// ---------------------------------------------------------------- one level

bool SyncRun::ListLevel(FileFinder& finder, const std::string& directory,
                        std::vector<FileEntry>& entries) {
  FileEntry entry;
  while (finder.next(entry)) entries.push_back(entry);
  if (finder.error() != 0) {
    // Not taken for empty: its entries are not known, so nothing is copied either way.
    AddError(UnreadableText(directory, finder.error()));
    return false;
  }
  // The merge and the search for taken names both rely on this order.
  std::sort(entries.begin(), entries.end(), ByName);
  return true;
}

// Synchronises one directory level and everything below it. The relative path is empty for the
// roots and otherwise ends with a slash, as in "a/b/", so that names can be appended directly.
// Both finders must stand on that same level.
void SyncRun::SyncLevel(const std::string& relative, FileFinder& first, FileFinder& second) {
  display_.pump();
  if (IsStopCode(RunStatus)) return;
  first_.directory = AddBackslash(first_.root) + relative;
  second_.directory = AddBackslash(second_.root) + relative;
  first_.finder = &first;
  second_.finder = &second;
  std::vector<FileEntry> firstEntries, secondEntries;
  const bool firstListed = ListLevel(first, first_.directory, firstEntries);
  const bool secondListed = ListLevel(second, second_.directory, secondEntries);
  // Both sides are listed before this test, so that two unreadable directories are both reported.
  if (!firstListed || !secondListed) return;

  // The two listings merged by name.
  std::vector<NamePair> names;
  names.reserve(std::max(firstEntries.size(), secondEntries.size()));
  // Walks both lists in step: a, c on the first side and b, c on the second give a alone, b alone,
  // then c as a pair. The pairs point into the two listings, which must not change from here on.
  for (size_t a = 0, b = 0; a < firstEntries.size() || b < secondEntries.size();) {
    if (b == secondEntries.size() ||
        (a < firstEntries.size() && firstEntries[a].name < secondEntries[b].name))
      names.push_back({&firstEntries[a++], nullptr});
    else if (a == firstEntries.size() || secondEntries[b].name < firstEntries[a].name)
      names.push_back({nullptr, &secondEntries[b++]});
    else
      names.push_back({&firstEntries[a++], &secondEntries[b++]});
  }

  // NameTaken looks into these local listings, so the pointers are good only while this level
  // handles its files.
  levelFirst_ = &firstEntries;
  levelSecond_ = &secondEntries;
  levelMade_.clear();
  std::vector<PlainCopy> plain;
  std::vector<const NamePair*> directories;
  for (const NamePair& entries : names) {
    display_.pump();
    if (IsStopCode(RunStatus)) return;
    bool unexamined = false;
    for (const FileEntry* entry : {entries.first, entries.second}) {
      if (entry && entry->error != 0) {
        AddError("Die Datei " + (entry == entries.first ? first_ : second_).directory +
                 entry->name + " konnte nicht untersucht werden" + CodeText(entry->error) + ".");
        unexamined = true;
      }
    }
    // One unexamined entry leaves the whole name alone, on the other side too.
    if (unexamined) continue;
    // FIFOs, sockets and device nodes take no part: never copied, never made.
    const FileEntry* a =
        entries.first && entries.first->kind != EntryKind::Special ? entries.first : nullptr;
    const FileEntry* b =
        entries.second && entries.second->kind != EntryKind::Special ? entries.second : nullptr;
    if (!a && !b) continue;
    // Taken from the entries before the filter: a FIFO facing a regular file is thus reported as a
    // different kind and not mistaken for a file missing on one side.
    const bool bothThere = entries.first && entries.second;
    // Only directory against non-directory is told apart here; a link and a file of the same name
    // go on to SyncFiles.
    if (bothThere &&
        (!a || !b || (a->kind == EntryKind::Directory) != (b->kind == EntryKind::Directory))) {
      AddError("Die Einträge " + first_.directory + entries.first->name + " und " +
               second_.directory + entries.second->name +
               " sind verschiedener Art (Datei, Verzeichnis, Verknüpfung); keiner von beiden "
               "wurde kopiert.");
    } else if ((a ? a : b)->kind == EntryKind::Directory) {
      directories.push_back(&entries);
    } else {
      SyncFiles(entries, plain);
    }
  }
  // Plain copies wait until all names are looked at, then go to the second directory first and to
  // the first afterwards. Conflict copies have already run inside SyncFiles.
  for (const bool toSecond : {true, false}) {
    for (const PlainCopy& copy : plain) {
      if (copy.toSecond != toSecond) continue;
      display_.pump();
      if (IsStopCode(RunStatus)) return;
      // SideOf(true) is the first side, so a copy to the second takes its source from there.
      Copy(SideOf(toSecond), *copy.name, SideOf(!toSecond), *copy.name, copy.replaces);
    }
  }
  // Directories come last, because each descent overwrites the sides' directories and finders and
  // the level members. From here on only the relative path, the entries and the two finders passed
  // in belong to this level.
  for (const NamePair* entries : directories) {
    display_.pump();
    if (IsStopCode(RunStatus)) return;
    SyncDirectory(relative, *entries, first, second);
  }
}

// ---------------------------------------------------------------- files

void SyncRun::SyncFiles(const NamePair& entries, std::vector<PlainCopy>& plain) {
  // A name on one side only is copied to the other; the last run's times are not consulted, so a
  // file deleted on one side comes back.
  if (!entries.first || !entries.second) {
    const FileEntry& only = entries.first ? *entries.first : *entries.second;
    plain.push_back({&only.name, entries.first != nullptr, false});
    return;
  }
  const FileEntry& a = *entries.first;
  const FileEntry& b = *entries.second;
  const int64_t difference = a.writeTimeNs - b.writeTimeNs;
  // Write times of 10.0 s and 11.5 s differ by 1.5 s and count as equal, as does a gap of exactly
  // 2 s.
  if (std::llabs(difference) <= kSameTimeNs) {
    // Equal time and size are taken as enough; the contents are not read.
    if (a.size == b.size) return;  // the same file
    // Equal times, different sizes: the first directory's keeps the name, the second's
    // is kept beside it.
    if (const std::optional<std::string> kept = KeepUnderConflictName(b.name, false)) {
      Conflicts.push_back("Die Dateien " + first_.directory + a.name + " und " + second_.directory +
                          b.name +
                          " sind gleich alt, aber verschieden groß; der Inhalt der zweiten ist "
                          "in beiden Verzeichnissen als \"" +
                          *kept + "\" erhalten.");
      // Runs only after the second file has been kept under its new name, since this overwrites
      // it.
      Copy(first_, a.name, second_, b.name, true);
    }
    return;
  }
  const bool firstNewer = difference > 0;
  const FileEntry& newer = firstNewer ? a : b;
  const FileEntry& older = firstNewer ? b : a;
  const std::optional<bool> keep = MustKeep(older, !firstNewer, newer);
  // The comparison failed and was reported; without its result neither file is replaced.
  if (!keep) return;
  if (!*keep) {
    // The older file holds nothing that needs keeping, so the newer one simply replaces it in the
    // later pass.
    plain.push_back({&newer.name, firstNewer, true});
    return;
  }
  if (const std::optional<std::string> kept = KeepUnderConflictName(older.name, !firstNewer)) {
    Conflicts.push_back("Die Datei " + SideOf(!firstNewer).directory + older.name +
                        " wurde durch die neuere " + SideOf(firstNewer).directory + newer.name +
                        " ersetzt; ihr bisheriger Inhalt ist in beiden Verzeichnissen als \"" +
                        *kept + "\" erhalten.");
    Copy(SideOf(firstNewer), newer.name, SideOf(!firstNewer), older.name, true);
  }
}

std::optional<bool> SyncRun::MustKeep(const FileEntry& older, bool olderIsFirst,
                                      const FileEntry& newer) {
  // Asks whether the older file was changed since the last run. With begin 100 s and end 160 s, a
  // write time of 99 s counts as changed (98 s or later), and so does one of 50 s with a change
  // time of 170 s. A write time of 50 s with a change time of 120 s does not, and the file may be
  // replaced.
  if (lastSync_) {
    // The run's own copies keep their source's last-write time and get a change time
    // between the two moments; a user's change lies after the begin or the end.
    return older.writeTimeNs >= lastSync_->begin - kSameTimeNs ||
           older.changeTimeNs > lastSync_->end;
  }
  // Without earlier times the contents decide: only a file that differs from the newer one is
  // kept.
  bool same = false;
  const Side& olderSide = SideOf(olderIsFirst);
  const Side& newerSide = SideOf(!olderIsFirst);
  const int32_t code =
      CompareEntries(olderSide.finder->fd(), older.name, newerSide.finder->fd(), newer.name, same);
  if (code != 0) {
    AddError("Die Dateien " + olderSide.directory + older.name + " und " + newerSide.directory +
             newer.name + " konnten nicht verglichen werden" + CodeText(code) + ".");
    return std::nullopt;
  }
  return !same;
}

// Puts the conflict tag before the extension: "brief.txt" becomes "brief (Konflikt M).txt", M
// being the run's moment, and the second attempt "brief (Konflikt M, 2).txt".
std::string SyncRun::ConflictName(const std::string& name, int attempt) const {
  const std::string tag = " (Konflikt " + conflictMoment_ +
                          (attempt > 1 ? ", " + std::to_string(attempt) : std::string()) + ")";
  // A leading dot starts no extension (".profile"), nor does a dot at the end.
  const size_t dot = name.rfind('.');
  // An extension too long to fit beside the tag is treated as part of the stem. This keeps the
  // subtraction for the room below from wrapping around.
  const bool hasExtension = dot != std::string::npos && dot > 0 && dot + 1 < name.size() &&
                            name.size() - dot + tag.size() < kMaxNameBytes;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  std::string stem = hasExtension ? name.substr(0, dot) : name;
  // A name holds at most 255 bytes: the stem gives way, cut where a character begins.
  const size_t room = kMaxNameBytes - tag.size() - extension.size();
  if (stem.size() > room) {
    // stem[cut] is the first byte dropped. While it is a UTF-8 continuation byte (binary
    // 10xxxxxx), the cut moves back, so no character is split.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + tag + extension;
}

// The listings date from the start of the level, so names made since are looked up separately;
// that list is unsorted and searched from end to end.
bool SyncRun::NameTaken(const std::string& name) const {
  return Holds(*levelFirst_, name) || Holds(*levelSecond_, name) ||
         std::find(levelMade_.begin(), levelMade_.end(), name) != levelMade_.end();
}

// Copies the file under a free conflict name and returns that name. On nullopt the reason has been
// reported, and the caller must not replace the file.
std::optional<std::string> SyncRun::KeepUnderConflictName(const std::string& name,
                                                          bool keptIsFirst) {
  const Side& own = SideOf(keptIsFirst);
  const Side& other = SideOf(!keptIsFirst);
  for (int attempt = 1; attempt <= kConflictNameAttempts; ++attempt) {
    const std::string candidate = ConflictName(name, attempt);
    if (NameTaken(candidate)) continue;
    // Noted before the copy, so the name is not tried again on this level, however the copy ends.
    levelMade_.push_back(candidate);
    // Into its own directory first: from then on its content cannot be lost.
    const int32_t code = CopyEntry(own, name, own, candidate, false);
    if (code == kErrorFileExists) continue;  // made meanwhile by someone else
    if (code != 0) {
      // CopyEntry has already reported an unexpected exception itself.
      if (code != kReported) ReportCopyFailure(code);
      return std::nullopt;
    }
    Copy(own, candidate, other, candidate, false);
    return candidate;
  }
  AddError("Für die Datei " + own.directory + name +
           " wurde kein freier Name gefunden, unter dem sie aufbewahrt werden kann; sie wurde "
           "nicht ersetzt.");
  return std::nullopt;
}

// ---------------------------------------------------------------- directories

void SyncRun::SyncDirectory(const std::string& relative, const NamePair& entries, FileFinder& first,
                            FileFinder& second) {
  const std::string& name = (entries.first ? entries.first : entries.second)->name;
  // Without a closing slash, as needed to make the directory; the slash is added for the next
  // level.
  const std::string below = relative + name;
  if (entries.first && entries.second) {
    FileFinder firstLevel(first, name, "*.*", faAnyFile);
    FileFinder secondLevel(second, name, "*.*", faAnyFile);
    SyncLevel(below + "/", firstLevel, secondLevel);
    return;
  }
  // Made on the side that lacks it when the walk reaches it, empty or not; but only
  // once the other side's can be read.
  const bool toSecond = entries.first != nullptr;
  const std::string& fromRoot = toSecond ? first_.root : second_.root;
  const std::string& toRoot = toSecond ? second_.root : first_.root;
  FileFinder from(toSecond ? first : second, name, "*.*", faAnyFile);
  // Tested before anything is made, so an unreadable directory leaves no empty twin on the other
  // side.
  if (!from.opened()) {
    AddError(UnreadableText(AddBackslash(fromRoot) + below + "/", from.error()));
    return;
  }
  const int32_t code = MakeDirectoryBelowRoot(toRoot, below, AddBackslash(fromRoot) + below);
  if (code != 0) {
    const std::string made = AddBackslash(toRoot) + below;
    if (code == kErrorDirectory)
      AddError(made + ": Das Zielverzeichnis konnte nicht angelegt werden.");
    else
      AddError("Das Verzeichnis " + made + " konnte nicht angelegt werden" + CodeText(code) + ".");
    // Only a stop code ends the run; with other codes just this directory is skipped.
    if (IsStopCode(code)) RunStatus = code;
    return;
  }
  // A new directory is a write as well, so its root is flushed even when no file follows.
  if (std::find(writtenRoots_.begin(), writtenRoots_.end(), toRoot) == writtenRoots_.end())
    writtenRoots_.push_back(toRoot);
  FileFinder to(toSecond ? second : first, name, "*.*", faAnyFile);
  // SyncLevel expects the first side's finder first, whichever side was just made.
  if (toSecond)
    SyncLevel(below + "/", from, to);
  else
    SyncLevel(below + "/", to, from);
}

// ---------------------------------------------------------------- copies

int32_t SyncRun::CopyEntry(const Side& from, const std::string& name, const Side& to,
                           const std::string& targetName, bool overwrite) {
  // Per-file texts reuse their buffers.
  sourcePath_.assign(from.directory).append(name);
  currentFileText_.assign("Kopiere ").append(sourcePath_);
  display_.setCurrentFileText(currentFileText_);
  try {
    const CopyResult result = CopyOneFile(sourcePath_, to.directory + targetName, overwrite, true,
                                          to.root, from.finder->fd());
    if (result.code != 0) {
      // Kept for ReportCopyFailure, which must run before another copy fails and overwrites it.
      failedCopy_ = {result, sourcePath_, to.directory + targetName};
      return result.code;
    }
  } catch (const std::exception& failure) {
    // The status outlasts this copy, so EndSteps can tell the user about it at the end.
    RunStatus = kUnexpectedFailure;
    AddError("Beim Kopieren von " + sourcePath_ +
             " ist ein unerwarteter Fehler aufgetreten: " + failure.what());
    return kReported;
  }
  if (std::find(writtenRoots_.begin(), writtenRoots_.end(), to.root) == writtenRoots_.end())
    writtenRoots_.push_back(to.root);
  // Every copy counts: a conflict that is settled fully adds three, two for the kept file and one
  // for the replacement.
  ++TotalCopied;
  ++PairCopied;
  // Draws at 1 to 49, then at 50, 100, 150 and so on. The run's total sets the step, although the
  // cell shows the pair's own count.
  if (TotalCopied < kCountStep || TotalCopied % kCountStep == 0) {
    ShowCount();
    display_.setResultCell(CurrentPair, "<<< " + IntText(PairCopied));
  }
  return 0;
}

// CopyEntry with its failure reported. KeepUnderConflictName calls CopyEntry directly, because
// there an existing target is no error.
bool SyncRun::Copy(const Side& from, const std::string& name, const Side& to,
                   const std::string& targetName, bool overwrite) {
  const int32_t code = CopyEntry(from, name, to, targetName, overwrite);
  if (code != 0 && code != kReported) ReportCopyFailure(code);
  return code == 0;
}

void SyncRun::ReportCopyFailure(int32_t code) {
  for (const std::string& line : CopyErrorLines(failedCopy_)) AddError(line);
  // Setting the status here is what makes the loops of all open levels return.
  if (IsStopCode(code)) RunStatus = code;
}

// Every error of a pair must come through here: besides the message it sets the mark for the
// result cell and keeps the pair's new times from being stored.
void SyncRun::AddError(const std::string& line) {
  RunMessages.push_back(line);
  PairMark = "?? ";
  pairFailed_ = true;
}

// Bypasses AddError, as a cancellation is no fault of the current pair. It still makes the list
// non-empty, so the log shows it under the errors.
void SyncRun::AddCancelNote() {
  RunMessages.push_back("Die Synchronisation wurde durch den Benutzer abgebrochen.");
}

void SyncRun::ShowCount() { display_.setCountText(CopiedCountText(TotalCopied)); }

}  // namespace engine
