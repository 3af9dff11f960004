/*
 * Finds the files of a backup that are missing at their places and copies them back. A search
 * turns rows or picks into parts for the check, runs it in the restore direction and fills the
 * completion list from its report. A restore then hands the ticked rows to the inherited run,
 * which calls back into the overrides here to settle missing roots, count copies and collect
 * failures, and ends by writing a log. The row states are worked out afresh from the grid and the
 * disk whenever they are needed. A search must come before a restore, since the rows, the
 * destination and the names already taken stem from it.
 */
#include "arkivo/engine/restoration.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/copyerrors.h"
#include "arkivo/engine/walkrule.h"
#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

namespace {

// Put behind the reason a root was refused, which ends in "\r" or is empty, so the box reads
// properly either way.
constexpr char kNothingRestored[] = "Es wurde keine Datei wiederhergestellt.";

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

// The prefix is compared with its closing separator, so "/b/Daten2" does not count as lying in
// "/b/Daten". The test is on text alone; callers that must see through links pass resolved paths.
bool Within(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(AddBackslash(folder));
}

// The text in what follows the full stop directly, so it has to bring its own leading blank.
std::string UnreadLine(const std::string& directory, int32_t code, const std::string& what) {
  return "Das Verzeichnis " + directory + " konnte nicht gelesen werden (Fehlercode " +
         IntText(code) + ")." + what;
}

}  // namespace

std::string RestoredFilesLine(int32_t total) {
  return IntText(total) + std::string(shared::ForCount(total, " Datei wurde wiederhergestellt.",
                                                       " Dateien wurden wiederhergestellt."));
}

std::string RestoreLogName(const std::string& definitionName) {
  std::string name = "Wiederherstellung " + definitionName + ".log";
  // A "/" would make the name a path into another folder: "A/B" gives "Wiederherstellung A_B.log".
  // Without the cast, bytes from 0x80 up could be negative where char is signed, and every umlaut
  // would become "_".
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return name;
}

// The same display serves as the grid read here and as the one the check reports to, so the row
// numbers of both agree.
Restoration::Restoration(CheckDisplay& rows, CompletionDisplay& list)
    : BackupCompletion(list), rows_(rows), check_(rows) {
  check_.Direction = CheckDirection::kRestore;
}

// Works in two passes, because whether a row shares its backup folder shows only once all rows are
// known. The result has row n at index n - 1 and is not kept: each call reads the grid and asks
// the disk again.
std::vector<RowPlace> Restoration::Places() const {
  std::vector<RowPlace> places;
  const std::string target = AddBackslash(Target);
  for (int row = 1; row <= rows_.rowCount(); ++row) {
    // With the target "/m/b", the backup folder "/m/b/Daten" gets the name "Daten". The folder
    // "/m/b" itself does not start with "/m/b/" and gets an empty name.
    const std::string backup = RemoveBackslash(rows_.targetDirectory(row));
    places.push_back({RowPlace::State::kOwn,
                      rows_.sourceDirectory(row),
                      backup,
                      backup.starts_with(target) ? backup.substr(target.size()) : std::string(),
                      std::string(),
                      {}});
  }
  for (RowPlace& place : places) {
    // Starts with the row's own source, so more than one entry means shared. If "/home/a/Daten"
    // and "/srv/Daten" both go to "/m/b/Daten", each row finds the other and both are shared; the
    // same source entered twice is not.
    std::vector<std::string> sharing{place.source};
    for (const RowPlace& other : places) {
      if (&other == &place) continue;
      // Another source with the same backup folder, or "/", whose backup folder holds
      // every other one.
      if (other.backup == place.backup
              ? RemoveBackslash(other.source) != RemoveBackslash(place.source)
              : Within(place.backup, other.backup))
        sharing.push_back(other.source);
      else if (Within(other.backup, place.backup))
        place.passedOver.push_back(other.backup);
    }
    const std::string parent = TargetRootOf(RemoveBackslash(place.source));
    // The first state that fits wins. A missing backup folder has to come before a shared one,
    // because SearchInto accepts shared rows and leaves out only those without a backup. A source
    // that is gone while its parent exists stays kOwn, since MadeRoot can make it again.
    if (FolderMissing(place.backup)) {
      place.state = RowPlace::State::kBackupMissing;
      place.note = "Das Sicherungsverzeichnis " + place.backup +
                   " existiert nicht. Aus ihm lässt sich nichts wiederherstellen.";
    } else if (sharing.size() > 1) {
      place.state = RowPlace::State::kShared;
      place.note = "Das Sicherungsverzeichnis " + place.backup +
                   " hält die Dateien mehrerer Quellverzeichnisse (" + Joined(sharing) +
                   "). Was davon fehlt, lässt sich keinem von ihnen sicher zuordnen; es lässt "
                   "sich nur in einen anderen Ordner wiederherstellen.";
    } else if (FolderMissing(place.source) && FolderMissing(parent)) {
      place.state = RowPlace::State::kPlaceMissing;
      place.note = "Das Verzeichnis " + parent + " existiert nicht. Die Dateien von " +
                   place.source + " lassen sich nur in einen anderen Ordner wiederherstellen.";
    }
  }
  return places;
}

// A folder pick gives a part without names, which stands for everything below it. A file pick
// gives the folder that holds the file and its name: "Briefe/a.txt" becomes the folder "Briefe"
// with the one name "a.txt". The fields are filled by position, so their order must match
// RestorePart.
RestorePart Restoration::PartOf(const BackupPick& pick, const RowPlace& row,
                                const std::string& place, const std::string& root) const {
  const std::string folder = pick.folder ? pick.path : CutLastLevel(pick.path);
  RestorePart part{
      pick.row, Target,        AddBackslash(row.backup), AddBackslash(folder), place, root,
      {},       row.passedOver};
  if (!pick.folder) part.names.push_back(LastLevel(pick.path));
  return part;
}

// Appends to the check's parts, so the caller clears them first. With an empty into, the files go
// back to the row's source directory, which is also the root. Otherwise the root is into and the
// row's name comes below it: "/tmp/neu" and "Daten" give the place "/tmp/neu/Daten/".
void Restoration::AddParts(const std::vector<BackupPick>& picks,
                           const std::vector<RowPlace>& places, const std::string& into) {
  std::vector<std::pair<std::string, std::string>> folders;  // backup folder, path
  for (const BackupPick& pick : picks) {
    // Rows count from 1. A row number of 0 or past the grid throws here instead of reading another
    // row's place.
    const RowPlace& row = places.at(static_cast<size_t>(pick.row - 1));
    // What a pick before it holds is not taken twice (rows that share a backup folder
    // give the same picks).
    const bool taken = std::any_of(folders.begin(), folders.end(), [&](const auto& folder) {
      // An empty path is the whole backup folder and so covers every later pick in it. Backup
      // folders are compared, not row numbers, because two rows can have the same one.
      return folder.first == row.backup &&
             (folder.second.empty() || Within(pick.path, folder.second));
    });
    if (taken) continue;
    // Only a folder can hold later picks, so files are not entered.
    if (pick.folder) folders.emplace_back(row.backup, pick.path);
    // Into a folder of the user's the backup keeps its structure from its folder's name.
    RestorePart part = into.empty()
                           ? PartOf(pick, row, AddBackslash(row.source), row.source)
                           : PartOf(pick, row, AddBackslash(into) + AddBackslash(row.name), into);
    // Only the last part is looked at, so files join when the picks of one folder follow each
    // other, as TickedPicks delivers them. A part without names must not get one: it would shrink
    // from a whole folder to a single file.
    std::vector<RestorePart>& parts = check_.Parts;
    // Files of one folder are one part.
    if (!pick.folder && !parts.empty() && !parts.back().names.empty() &&
        parts.back().row == part.row && parts.back().relative == part.relative &&
        parts.back().place == part.place)
      parts.back().names.push_back(part.names.front());
    else
      parts.push_back(std::move(part));
  }
}

bool Restoration::Search(const std::vector<BackupPick>& picks) {
  const std::vector<RowPlace> places = Places();
  // All picks are tested before anything is cleared, so a refused search leaves the earlier list,
  // report and destination as they were.
  for (const BackupPick& pick : picks) {
    const RowPlace& row = places.at(static_cast<size_t>(pick.row - 1));
    if (row.state != RowPlace::State::kOwn) {
      ShowInfo(row.note, true);
      return false;
    }
  }
  into_.clear();
  check_.Parts.clear();
  check_.Notes.clear();
  check_.ListTaken = false;
  // No picks means every row. A row without a certain place does not stop the search here, as it
  // does for a pick; it becomes a note and a result in the grid.
  if (picks.empty()) {
    for (size_t i = 0; i < places.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      if (places[i].state == RowPlace::State::kOwn) {
        AddParts({{row, std::string(), true}}, places, std::string());
        continue;
      }
      check_.Notes.push_back(places[i].note);
      rows_.setRowResult(
          row, places[i].state == RowPlace::State::kShared ? "mehrdeutig" : "Nicht gefunden");
    }
  } else {
    AddParts(picks, places, std::string());
  }
  RunSearch();
  return true;
}

bool Restoration::SearchInto(const std::vector<BackupPick>& picks, const std::string& folder) {
  const std::string target = ResolvedPath(Target);
  if (FolderMissing(folder)) {
    ShowInfo("Der Ordner " + folder + " existiert nicht.", true);
    return false;
  }
  // Both sides are resolved first, so a link that leads into the backup is caught too. The target
  // itself counts as inside it.
  if (Within(ResolvedPath(folder), target)) {
    ShowInfo("Der Ordner " + folder + " liegt in der Sicherung " + Target +
                 ". Wählen Sie bitte einen Ordner außerhalb der Sicherung.",
             true);
    return false;
  }
  const std::vector<RowPlace> places = Places();
  into_ = folder;
  check_.Parts.clear();
  check_.Notes.clear();
  check_.ListTaken = true;
  std::vector<BackupPick> taken = picks;
  if (picks.empty()) {
    for (size_t i = 0; i < places.size(); ++i) {
      // Only a missing backup folder rules a row out. Shared rows and rows whose source place is
      // gone are taken, because nothing goes back to the source directory here.
      if (places[i].state == RowPlace::State::kBackupMissing)
        check_.Notes.push_back(places[i].note);
      else
        taken.push_back({static_cast<int>(i) + 1, std::string(), true});
    }
  }
  AddParts(taken, places, folder);
  RunSearch();
  // The ticks are set after the search, since filling the list leaves every row unticked. The
  // list, its display and the selection figure have to change together.
  for (size_t i = 0; i < Rows.size(); ++i) {
    Rows[i].ticked = true;
    display_.setRowTicked(i, true);
  }
  UpdateSelection();
  return true;
}

// The exclusions are copied into the check for each search, so a change to them takes effect with
// the next one. Clearing restored_ makes Summary and Cancelled speak of this search and no longer
// of an earlier restore.
void Restoration::RunSearch() {
  check_.ExcludedExtensions = ExcludedExtensions;
  check_.ExcludedFiles = ExcludedFiles;
  restored_ = false;
  check_.RunCount();
  Kept = check_.Report.taken;
  FillRows(check_.Report);
}

// Gives one file pick for each ticked file of a ticked row. When nothing is ticked the result is
// empty, which Search and SearchInto read as every row, so a caller has to tell the two apart.
std::vector<BackupPick> Restoration::TickedPicks() const {
  const std::vector<RowPlace> places = Places();
  std::vector<BackupPick> picks;
  for (const CompletionRow& row : Rows) {
    if (!row.ticked) continue;
    // The row (from 1) whose backup folder holds the list row's folder most closely.
    size_t owner = 0;
    // The longest matching backup folder wins, because that of "/" is the target and holds all the
    // others. For files in "/m/b/Daten/", the folder "/m/b/Daten" beats "/m/b". Between equal
    // folders the first row stays the owner.
    for (size_t i = 0; i < places.size(); ++i)
      if (row.source.starts_with(AddBackslash(places[i].backup)) &&
          (owner == 0 || places[i].backup.size() > places[owner - 1].backup.size()))
        owner = i + 1;
    if (owner == 0) continue;
    // With the backup folder "/m/b/Daten", a list row with the source "/m/b/Daten/" and the
    // relative folder "Briefe/" gives "Briefe/", and the file name completes the path.
    const std::string path =
        row.source.substr(AddBackslash(places[owner - 1].backup).size()) + row.relative;
    for (const RowFile& file : row.files)
      if (file.ticked) picks.push_back({static_cast<int>(owner), path + file.name, false});
  }
  return picks;
}

// Finds the deepest source directory that holds the path, then carries the rest of the path over
// to that row's backup folder. Both sides are resolved, so a path given through a link still finds
// its row. The row's state is not looked at here; Search does that.
std::optional<BackupPick> Restoration::PickOf(const std::string& path, std::string& failure) const {
  const std::string resolved = ResolvedPath(path);
  const std::vector<RowPlace> places = Places();
  size_t owner = 0;
  std::string ownerSource;
  for (size_t i = 0; i < places.size(); ++i) {
    const std::string source = ResolvedPath(places[i].source);
    if (Within(resolved, source) && (owner == 0 || source.size() > ownerSource.size())) {
      owner = i + 1;
      ownerSource = source;
    }
  }
  if (owner == 0) {
    failure = "Der Pfad " + path + " liegt in keinem Quellverzeichnis der Datensicherung.";
    return std::nullopt;
  }
  // With the source "/home/a", the path "/home/a/Briefe/x.txt" leaves "Briefe/x.txt". The length
  // test covers the source directory itself: cutting there would start one past the end of the
  // text and throw.
  const std::string below =
      resolved.size() > ownerSource.size() ? resolved.substr(AddBackslash(ownerSource).size()) : "";
  const std::string& backup = places[owner - 1].backup;
  const std::string inBackup = below.empty() ? backup : AddBackslash(backup) + below;
  // Whether the pick is a folder is read from the backup, since the entry may be gone from the
  // source.
  const bool folder = DirectoryExists(inBackup);
  if (!folder && !FileExists(inBackup)) {
    failure = "Die Sicherung enthält " + path + " nicht (" + inBackup + ").";
    return std::nullopt;
  }
  return BackupPick{static_cast<int>(owner), below, folder};
}

void Restoration::RestoreTicked(bool ask) {
  if (Busy) return;
  const std::string figure =
      IntText(Selection) + " " + std::string(shared::ForCount(Selection, "Datei", "Dateien")) + " ";
  if (ask &&
      !AskYesNo(figure + (into_.empty() ? "wiederherstellen?" : "nach " + into_ + " kopieren?")))
    return;
  // Reset only after the question, so declining keeps the figures of the last restore. It has to
  // happen before the run starts, because ConfirmRoots already adds messages.
  TotalCopied = 0;
  Messages.clear();
  // Starts again from the names the search found taken, so a second restore does not add to the
  // first one's list.
  Kept = check_.Report.taken;
  rowCopied_ = 0;
  rowFailed_ = false;
  RunSteps();
}

void Restoration::RestoreAll(bool ask) {
  // Tested here as well as in RestoreTicked, because the loop would otherwise change the ticks of
  // rows a run is working on.
  if (Busy) return;
  for (size_t i = 0; i < Rows.size(); ++i) {
    Rows[i].ticked = true;
    display_.setRowTicked(i, true);
  }
  UpdateSelection();
  RestoreTicked(ask);
}

void Restoration::Cancel() {
  // Whichever runs: the copies, or else the search.
  if (Busy)
    Stop();
  else
    check_.Cancel();
}

// The copy status outlasts a new search, so it counts only if a restore has run since the last
// one.
bool Restoration::Cancelled() const {
  return check_.CheckCancel == kRunCancelled || (restored_ && CopyStatus == kRunCancelled);
}

std::vector<std::string> Restoration::Summary() const {
  const std::vector<std::string>& lines = check_.Report.lines;
  const size_t head = 2 * check_.Notes.size();
  if (lines.size() <= head + 4) return {};
  std::string status;
  // The order decides: a stopped search comes first, then a finished restore, and only then what
  // the search found.
  if (check_.CheckCancel == kRunCancelled) {
    status = lines[head + 1];
  } else if (restored_) {
    status =
        RestoredFilesLine(TotalCopied) + (Messages.empty() ? "" : " Es sind Fehler aufgetreten.");
  } else if (!into_.empty()) {
    // With 3 files missing and 2 names taken this reads "3 Dateien der Sicherung fehlen in
    // /tmp/neu; 2 gibt es dort schon."
    status =
        IntText(check_.MissingTotal) + " " +
        std::string(shared::ForCount(check_.MissingTotal, "Datei der Sicherung fehlt",
                                     "Dateien der Sicherung fehlen")) +
        " in " + into_ +
        (Kept.empty() ? "."
                      : "; " + IntText(static_cast<int32_t>(Kept.size())) + " gibt es dort schon.");
  } else if (check_.MissingTotal == 0) {
    status = "In den Quellverzeichnissen fehlt keine Datei der Sicherung.";
  } else {
    status = "In den Quellverzeichnissen " +
             std::string(shared::ForCount(check_.MissingTotal, "fehlt ", "fehlen ")) +
             IntText(check_.MissingTotal) + " " +
             std::string(shared::ForCount(check_.MissingTotal, "Datei", "Dateien")) +
             " der Sicherung.";
  }
  std::vector<std::string> summary{lines[head], status};
  summary.insert(summary.end(), check_.Notes.begin(), check_.Notes.end());
  // Between the list title and the sum: the missing-files lines (they begin with their
  // count) and the folders that could not be read.
  for (size_t i = head + 4; i + 1 < lines.size(); ++i)
    if (!lines[i].empty() && !std::isdigit(static_cast<unsigned char>(lines[i][0])))
      summary.push_back(lines[i]);
  return summary;
}

// The names and ticks come from the list row, the sizes and times from reading the backup folder
// now. A file no longer found there stays listed with size and time 0, and a read error leaves the
// entries in place beside the failure text.
BackupListing Restoration::FilesOf(size_t row) const {
  const CompletionRow& shown = Rows.at(row);
  const std::string directory = shown.source + shown.relative;
  FileFinder finder = FindBelowRoot(shown.sourceRoot.empty() ? shown.source : shown.sourceRoot,
                                    directory, FileFinder::Details::Full);
  std::unordered_map<std::string, FileEntry> found;
  FileEntry entry;
  while (finder.next(entry)) found.emplace(entry.name, entry);
  BackupListing listing;
  for (const RowFile& file : shown.files) {
    BackupEntry& listed = listing.entries.emplace_back();
    listed.name = file.name;
    listed.ticked = file.ticked;
    const auto match = found.find(file.name);
    if (match == found.end()) continue;
    listed.size = match->second.size;
    listed.writeTimeNs = match->second.writeTimeNs;
  }
  if (finder.error() != 0) listing.failure = UnreadLine(directory, finder.error(), std::string());
  return listing;
}

void Restoration::SetFileTicked(size_t row, size_t file, bool ticked) {
  CompletionRow& changed = Rows.at(row);
  changed.files.at(file).ticked = ticked;
  // Counted anew, not moved by one, so setting a tick to the value it already has cannot shift the
  // count. While a run is under way the selection figure is left alone.
  changed.count = static_cast<int32_t>(std::count_if(
      changed.files.begin(), changed.files.end(), [](const RowFile& each) { return each.ticked; }));
  changed.countText = IntText(changed.count);
  display_.setRowCountText(row, changed.countText);
  if (!Busy) UpdateSelection();
}

BackupListing Restoration::ListFolder(const BackupPick& folder) const {
  // A copy, not a reference: the vector Places returns is gone at the end of this statement.
  const RowPlace place = Places().at(static_cast<size_t>(folder.row - 1));
  const std::string directory = AddBackslash(AddBackslash(place.backup) + folder.path);
  FileFinder finder = FindBelowRoot(Target, directory, FileFinder::Details::Full);
  BackupListing listing;
  FileEntry entry;
  while (finder.next(entry)) {
    if (entry.kind == EntryKind::Special) continue;
    const bool isFolder = entry.kind == EntryKind::Directory;
    // Built without a trailing separator, the form in which passedOver holds its folders;
    // otherwise the comparison would not match.
    const std::string path = directory + entry.name;
    if (isFolder &&
        std::find(place.passedOver.begin(), place.passedOver.end(), path) != place.passedOver.end())
      continue;
    listing.entries.push_back({entry.name, isFolder, entry.size, entry.writeTimeNs, false});
  }
  // Folders come first, then names by byte value, so "Z" stands before "a".
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const BackupEntry& a, const BackupEntry& b) {
              return a.folder != b.folder ? a.folder : a.name < b.name;
            });
  if (finder.error() != 0) listing.failure = UnreadLine(directory, finder.error(), std::string());
  return listing;
}

// Settles each root once, however many rows have it. If two ticked rows share a missing root and
// the user declines, he is asked once, one message is added and both rows lose their ticks. The
// run is called off only when a root was refused and no ticked row remains.
bool Restoration::ConfirmRoots() {
  std::vector<std::string> confirmed;
  std::vector<std::string> refused;
  // What the box says when nothing is left to restore: why the last root was refused.
  std::string refusal;
  bool anyLeft = false;
  for (size_t i = 0; i < Rows.size(); ++i) {
    CompletionRow& row = Rows[i];
    const std::string& root = row.targetRoot;
    // Unticked rows pass without a look at their root, so nobody is asked about a folder that is
    // not needed.
    if (!row.ticked || std::find(confirmed.begin(), confirmed.end(), root) != confirmed.end()) {
      anyLeft = anyLeft || row.ticked;
      continue;
    }
    if (std::find(refused.begin(), refused.end(), root) == refused.end()) {
      std::string why;
      if (!MadeRoot(row, why)) {
        refused.push_back(root);
        refusal = why;
        Messages.push_back("Das Verzeichnis " + root +
                           " existiert nicht und wurde nicht angelegt. Seine Dateien wurden "
                           "nicht wiederhergestellt.");
      } else {
        confirmed.push_back(root);
        anyLeft = true;
        continue;
      }
    }
    // Left out: it keeps its count, without its tick.
    row.ticked = false;
    display_.setRowTicked(i, false);
  }
  if (anyLeft || refused.empty()) return true;
  ShowInfo(refusal + kNothingRestored, true);
  return false;
}

// An existing root passes at once; the question comes up only for one that is gone, such as a
// folder of the user's removed since the search. For "/home/a/Daten", the folder "/home/a" must
// exist. When the user declines, why stays empty and the box shows only its closing sentence.
bool Restoration::MadeRoot(const CompletionRow& row, std::string& why) {
  const std::string& root = row.targetRoot;
  if (!FolderMissing(root)) return true;
  // A source directory that is gone is made again, in the folder that held it, only:
  // a missing folder above it may be a disk that is not mounted.
  const std::string parent = TargetRootOf(RemoveBackslash(root));
  if (FolderMissing(parent)) {
    why = "Das Verzeichnis " + parent + " existiert nicht.\r";
    return false;
  }
  if (!AskYesNo("Das Verzeichnis " + root + " existiert nicht.\rSoll es angelegt werden?"))
    return false;
  // As a copy of its backup folder.
  if (const int32_t code = MakeDirectoryBelowRoot(parent, LastLevel(RemoveBackslash(root)),
                                                  RemoveBackslash(row.source))) {
    why = "Das Verzeichnis " + root + " konnte nicht angelegt werden (Fehlercode " + IntText(code) +
          ").\r";
    return false;
  }
  return true;
}

void Restoration::FileCopied() {
  BackupCompletion::FileCopied();
  // One count runs over the whole restore for the log; the other is for the current row and goes
  // back to 0 in RowDone.
  ++TotalCopied;
  ++rowCopied_;
}

// A failure marks the row and the run goes on with the next file, except on a full disk, where the
// status is set to the error code.
void Restoration::CopyFailed(const FailedCopy& copy) {
  for (std::string& line : CopyErrorLines(copy)) Messages.push_back(std::move(line));
  rowFailed_ = true;
  // A full disk takes no further file.
  if (copy.result.code == kErrorDiskFull) CopyStatus = copy.result.code;
}

void Restoration::DirectoryUnread(int32_t code, const std::string& directory) {
  Messages.push_back(UnreadLine(directory, code, " Seine Dateien wurden nicht wiederhergestellt."));
  rowFailed_ = true;
}

// A taken name is no failure: the row can still show "OK", even "OK 0" when all its names were
// taken.
void Restoration::NameTaken(const std::string& path) { Kept.push_back(path); }

void Restoration::RowDone(size_t row) {
  CompletionRow& done = Rows[row];
  if (CopyStatus == kRunCancelled) {
    // Left undone: it keeps its tick and its count for another run.
    done.countText = IntText(done.count);
  } else {
    done.countText = (rowFailed_ ? "?? " : "OK ") + IntText(rowCopied_);
    if (!rowFailed_) {
      done.ticked = false;
      display_.setRowTicked(row, false);
    }
  }
  display_.setRowCountText(row, done.countText);
  // Reset for a stopped row as well, or its copies and failures would count towards the next row.
  rowCopied_ = 0;
  rowFailed_ = false;
}

void Restoration::RunFinished() {
  restored_ = true;
  // Added before the log is written, so the log names the stop among its messages.
  if (CopyStatus == kRunCancelled)
    Messages.push_back("Die Wiederherstellung wurde durch den Benutzer abgebrochen.");
  WriteLog();
}

void Restoration::WriteLog() {
  std::vector<std::string> lines{
      "Wiederherstellung \"" + rows_.definitionName() + "\" " + ReportMoment(Now()), std::string()};
  if (Messages.empty()) {
    lines.push_back("Es sind keine Fehler aufgetreten.");
  } else {
    lines.push_back("Folgende Fehler sind aufgetreten:");
    lines.insert(lines.end(), Messages.begin(), Messages.end());
  }
  if (!Kept.empty()) {
    lines.insert(lines.end(),
                 {std::string(), "Folgende Dateien gab es schon; sie wurden nicht ersetzt:"});
    lines.insert(lines.end(), Kept.begin(), Kept.end());
  }
  lines.push_back(RestoredFilesLine(TotalCopied));
  // Names of files and folders may hold line breaks; each line stays one line.
  for (std::string& line : lines) line = LineBreaksAsBlanks(std::move(line));
  // The name holds no date, so each restore of a definition has the same log path.
  const std::string path = DataDir() + RestoreLogName(rows_.definitionName());
  if (WriteTextFile(path, lines) != 0) {
    ShowInfo("Das Protokoll " + path + " konnte nicht geschrieben werden.", true);
    return;
  }
  // After a stop by the user, or with neither failures nor taken names, the log is written but not
  // offered. If there are both, the question speaks of the failures.
  if (CopyStatus == kRunCancelled || (Messages.empty() && Kept.empty())) return;
  const std::string question =
      Messages.empty() ? "Einige Dateien gab es schon; sie wurden nicht ersetzt. Wollen Sie die "
                         "Liste ansehen?"
                       : "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen "
                         "ansehen?";
  if (AskYesNo(question)) OpenInTextEditor(path);
}

}  // namespace engine
