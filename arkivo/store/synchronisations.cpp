/*
 * Keeps the synchronisations in memory and carries them to and from a text file of key lines. Load
 * reads the lines and lets ParseLines turn them into entries; Save writes what FileLines makes of
 * them in the same order. The changing methods touch only the list and set pending_, so a change
 * reaches the file only when the caller also calls Save. Add and Change do not ask Refusal
 * themselves; the caller asks it first. After a failed load loadFailure_ blocks Save and supplies
 * the text for the user.
 */
#include "arkivo/store/synchronisations.h"

#include <charconv>
#include <string_view>

#include "arkivo/store/backups.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"

namespace store {

using namespace platform;
using namespace shared;

std::unique_ptr<SyncStore> Synchronisations;

namespace {

// The keys include the "=", so a starts_with match covers the whole key and the value is simply
// the rest of the line.
constexpr std::string_view kNameKey = "Synchronisation=";
constexpr std::string_view kLogKey = "Protokoll=";
constexpr std::string_view kFirstKey = "Verzeichnis1=";
constexpr std::string_view kSecondKey = "Verzeichnis2=";
constexpr std::string_view kIdentityKey = "Kennung=";
constexpr std::string_view kTimesKey = "Abgeglichen=";

std::string FilePath() { return DataDir() + kSynchronisationsFileName; }

std::string StoredName(const std::string& name) {
  return LeftChars(TrimText(name), kMaxSyncNameLength);
}

// Blanks around a name and its case do not count: "Daten " and "DATEN" are the same name.
bool SameName(const std::string& a, const std::string& b) {
  return AnsiUpperCase(TrimText(a)) == AnsiUpperCase(TrimText(b));
}

// A log name lies in the data directory itself.
bool IsPlainFileName(std::string_view name) {
  // Delete appends this name to the data directory and deletes the result, so a name with a "/"
  // must not get in from the file: it would reach another directory.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Accepts exactly two whole numbers with one space between: "100 250" gives begin 100 and end 250.
// "250 100" is refused because the end lies before the beginning, "100  250" because from_chars
// skips no blanks, and "100 250x" because text is left over. On false, times may already be partly
// filled.
bool ParseTimes(std::string_view text, SyncTimes& times) {
  const char* end = text.data() + text.size();
  auto [afterBegin, beginError] = std::from_chars(text.data(), end, times.begin);
  if (beginError != std::errc() || afterBegin == end || *afterBegin != ' ') return false;
  auto [afterEnd, endError] = std::from_chars(afterBegin + 1, end, times.end);
  return endError == std::errc() && afterEnd == end && times.begin <= times.end;
}

// Reads the lines into the list; false (line: the line number) when the file is
// damaged.
bool ParseLines(const std::vector<std::string>& lines, std::vector<Synchronisation>& list,
                size_t& line) {
  // The state says which line may come next. kName holds only before the first entry, so
  // list.back() exists in the other states; likewise kSecond and kAfterPair follow a Verzeichnis1
  // line, so pairs.back() exists there. After a complete pair an identity, times, another pair or
  // a new synchronisation may follow.
  enum class Next { kName, kLog, kFirstPair, kSecond, kAfterPair };
  Next next = Next::kName;
  for (line = 1; line <= lines.size(); ++line) {
    const std::string_view text = lines[line - 1];
    if (text.empty()) continue;
    const auto value = [&](std::string_view key) { return std::string(text.substr(key.size())); };
    if ((next == Next::kName || next == Next::kAfterPair) && text.starts_with(kNameKey)) {
      const std::string name = value(kNameKey);
      if (StoredName(name) != name || name.empty()) return false;
      for (const Synchronisation& other : list)
        if (SameName(other.name, name)) return false;
      // The entry joins the list before its other lines are checked, so a failure further down
      // leaves a partial list behind for the caller to clear.
      list.push_back({name, std::string(), {}});
      next = Next::kLog;
    } else if (next == Next::kLog && text.starts_with(kLogKey)) {
      list.back().logFile = value(kLogKey);
      if (!IsPlainFileName(list.back().logFile)) return false;
      next = Next::kFirstPair;
    } else if ((next == Next::kFirstPair || next == Next::kAfterPair) &&
               text.starts_with(kFirstKey)) {
      // A fifth pair makes the file damaged; it is not dropped silently as in NewPairs.
      if (list.back().pairs.size() == kMaxSyncPairs || value(kFirstKey).empty()) return false;
      list.back().pairs.push_back({value(kFirstKey), std::string(), std::nullopt, std::string()});
      next = Next::kSecond;
    } else if (next == Next::kSecond && text.starts_with(kSecondKey)) {
      list.back().pairs.back().second = value(kSecondKey);
      if (list.back().pairs.back().second.empty()) return false;
      // Both optional lines leave the state at kAfterPair; the conditions on identity and lastSync
      // let each appear once per pair, with the identity before the times.
      next = Next::kAfterPair;
    } else if (next == Next::kAfterPair && text.starts_with(kIdentityKey) &&
               list.back().pairs.back().identity.empty() && !list.back().pairs.back().lastSync) {
      if (!IsPairIdentity(text.substr(kIdentityKey.size()))) return false;
      list.back().pairs.back().identity = value(kIdentityKey);
    } else if (next == Next::kAfterPair && text.starts_with(kTimesKey) &&
               !list.back().pairs.back().lastSync) {
      SyncTimes times;
      if (!ParseTimes(text.substr(kTimesKey.size()), times)) return false;
      list.back().pairs.back().lastSync = times;
    } else {
      return false;
    }
  }
  return next == Next::kName || next == Next::kAfterPair;
}

// Writes the order ParseLines demands, the identity before the times. Both are left out while
// unset, as an empty value would be refused on reading.
std::vector<std::string> FileLines(const std::vector<Synchronisation>& list) {
  std::vector<std::string> lines;
  for (const Synchronisation& sync : list) {
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(std::string(kNameKey) + sync.name);
    lines.push_back(std::string(kLogKey) + sync.logFile);
    for (const SyncPair& pair : sync.pairs) {
      lines.push_back(std::string(kFirstKey) + pair.first);
      lines.push_back(std::string(kSecondKey) + pair.second);
      if (!pair.identity.empty()) lines.push_back(std::string(kIdentityKey) + pair.identity);
      if (pair.lastSync)
        lines.push_back(std::string(kTimesKey) + std::to_string(pair.lastSync->begin) + " " +
                        std::to_string(pair.lastSync->end));
    }
  }
  return lines;
}

// Builds the pairs in the order entered, taking over the times and identity of an old pair whose
// two directories are both exactly equal. A changed path or swapped directories make a new pair
// without either. Pairs after the fourth are dropped.
std::vector<SyncPair> NewPairs(const std::vector<DirectoryPair>& pairs,
                               const std::vector<SyncPair>& previous) {
  std::vector<SyncPair> result;
  for (const auto& [first, second] : pairs) {
    if (result.size() == kMaxSyncPairs) break;
    SyncPair pair{first, second, std::nullopt, std::string()};
    for (const SyncPair& old : previous)
      if (old.first == first && old.second == second) pair = old;
    result.push_back(std::move(pair));
  }
  return result;
}

}  // namespace

bool IsPairIdentity(std::string_view text) {
  return text.size() == kPairIdentityLength &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void SyncStore::Load() {
  // Starting from an empty state lets a repeated load drop the earlier list, failure and pending
  // mark.
  list_.clear();
  loadFailure_.reset();
  pending_ = false;
  const std::string path = FilePath();
  std::vector<std::string> lines;
  FileOrigin origin;
  const int code = ReadTextFile(path, lines, origin);
  // This test must come before the general one: a missing file is an empty store that may be
  // saved, while any other error blocks saving.
  if (code == kErrorFileNotFound) return;
  const std::string keptAsItIs =
      " Die Synchronisationen stehen nicht zur Verfügung; die Datei bleibt unverändert.";
  if (code != 0) {
    loadFailure_ = "Die Datei\r" + path + "\rkann nicht gelesen werden (Fehlercode " +
                   std::to_string(code) + ")." + keptAsItIs;
    return;
  }
  size_t line = 0;
  if (!ParseLines(lines, list_, line)) {
    // Drops the entries ParseLines had added before the bad line, so the store is not left half
    // filled.
    list_.clear();
    loadFailure_ = "Die Datei\r" + path + "\rist beschädigt (Zeile " + std::to_string(line) + ")." +
                   keptAsItIs;
  }
}

std::vector<std::string> SyncStore::Names() const {
  std::vector<std::string> names;
  for (const Synchronisation& sync : list_) names.push_back(sync.name);
  return names;
}

int SyncStore::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (SameName(list_[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> SyncStore::Refusal(const std::string& name, size_t pairCount,
                                              int ownIndex) const {
  if (TrimText(name).empty()) return "Es wurde kein Name für die Synchronisation eingegeben!";
  if (pairCount == 0) return "Es wurde kein Verzeichnispaar eingegeben!";
  if (HoldsLineBreak(name))
    return "Der Name der Synchronisation enthält einen Zeilenumbruch. Bitte geben Sie den Namen "
           "in einer Zeile ein.";
  // Compares the name in its stored form: two names that differ only after the 20th character
  // would be stored alike and are refused here.
  const int other = IndexOfName(StoredName(name));
  if (other >= 0 && other != ownIndex)
    return "Es gibt bereits eine Synchronisation mit dem Namen \"" + list_[other].name +
           "\". Bitte geben Sie einen eindeutigen Namen ein.";
  return std::nullopt;
}

// Turns the name into a free file name, adding a number from 2 upwards while it is taken. The
// names "A/B" and "A_B" differ for Refusal but give the same stem, so the second one gets
// "Synchronisation A_B 2.log".
std::string SyncStore::MakeLogName(const std::string& name) const {
  std::string stem = "Synchronisation " + StoredName(name);
  // Control characters and "/" cannot stand in a file name of the data directory.
  for (char& c : stem)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  const std::string dir = DataDir();
  std::string candidate = stem + ".log";
  for (int counter = 2;; ++counter) {
    bool taken = FileExists(dir + candidate) || DirectoryExists(dir + candidate);
    // The list is asked as well as the disk, because an entry's log name is taken even while no
    // such file exists.
    for (const Synchronisation& sync : list_) taken = taken || sync.logFile == candidate;
    if (!taken) return candidate;
    candidate = stem + " " + std::to_string(counter) + ".log";
  }
}

size_t SyncStore::Add(const std::string& name, const std::vector<DirectoryPair>& pairs) {
  // MakeLogName runs before the entry is in the list, so it compares only with the other entries.
  list_.push_back({StoredName(name), MakeLogName(name), NewPairs(pairs, {})});
  pending_ = true;
  return list_.size() - 1;
}

void SyncStore::Change(size_t index, const std::string& name,
                       const std::vector<DirectoryPair>& pairs) {
  Synchronisation& sync = list_.at(index);
  sync.name = StoredName(name);
  // NewPairs completes its result before the assignment replaces the old pairs it reads from.
  sync.pairs = NewPairs(pairs, sync.pairs);
  pending_ = true;
}

void SyncStore::Delete(size_t index) {
  // The log goes first, since its name is lost with the entry. Afterwards the entries behind it
  // move down by one, so indexes held by a caller no longer fit.
  DeleteFileAt(DataDir() + list_.at(index).logFile);  // a missing log is no error
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
  pending_ = true;
}

void SyncStore::SetPairTimes(size_t index, size_t pair, const SyncTimes& times) {
  list_.at(index).pairs.at(pair).lastSync = times;
  pending_ = true;
}

// The caller must pass a text that meets IsPairIdentity: it is saved unchecked, and ParseLines
// would take the whole file for damaged at the next load.
void SyncStore::SetPairIdentity(size_t index, size_t pair, const std::string& identity) {
  list_.at(index).pairs.at(pair).identity = identity;
  pending_ = true;
}

int32_t SyncStore::Save() {
  if (loadFailure_) return kErrorAccessDenied;
  const std::string path = FilePath();
  int32_t code = 0;
  // An empty list means no file, and a file that is already absent counts as success.
  if (list_.empty())
    code = FileExists(path) ? DeleteFileAt(path) : 0;
  else
    code = WriteTextFile(path, FileLines(list_));
  // After a failure pending_ stays set, so SavePending tells the caller that a save is still due.
  if (code == 0) pending_ = false;
  return code;
}

// After a failed load the code says only that saving is barred, so the user gets the reason kept
// from the load.
std::string SyncStore::SaveFailureText(int32_t code) const {
  if (loadFailure_) return *loadFailure_;
  return "Die Synchronisationen konnten nicht in\r" + FilePath() +
         "\rgespeichert werden (Fehlercode " + std::to_string(code) + ").";
}

}  // namespace store
