// The stored synchronisations: each a name and one to four directory pairs, kept in
// the text file "synchronisationen.dat" in the data directory. The file is read at
// start and written, atomically, at every change; a file that could not be read is
// never written over while the program runs.
//
// The file, line by line (code page 1252 or UTF-8 with a byte-order mark, CR LF):
//
//   Synchronisation=<name>
//   Protokoll=<file name of its log in the data directory>
//   Verzeichnis1=<first directory of pair 1>
//   Verzeichnis2=<second directory of pair 1>
//   Kennung=<identity>               (only after the pair's first run)
//   Abgeglichen=<begin> <end>        (only after a run of the pair without an error)
//   Verzeichnis1=...                 (pairs 2 to 4 alike)
//
// and so on for every synchronisation, an empty line between two. <identity> names the
// pair's state files in its two directories (32 lower-case hexadecimal digits).
// <begin> and <end> are the moments that run began and ended, in nanoseconds since
// 1970-01-01 00:00 UTC; they are kept for the user and decide nothing. Files written
// before pairs had identities are read as they are. Empty lines are passed over; any
// other line, or a line out of this order, makes the file damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

constexpr char kSynchronisationsFileName[] = "synchronisationen.dat";
constexpr size_t kMaxSyncPairs = 4;
constexpr size_t kMaxSyncNameLength = 20;

// The last run of a pair that went through without an error: when it began and ended,
// in nanoseconds since the epoch (UTC).
struct SyncTimes {
  int64_t begin = 0;
  int64_t end = 0;
  bool operator==(const SyncTimes&) const = default;
};

constexpr size_t kPairIdentityLength = 32;

struct SyncPair {
  std::string first;
  std::string second;
  std::optional<SyncTimes> lastSync;  // none: never brought together without an error
  std::string identity;               // empty until the pair's first run
  bool operator==(const SyncPair&) const = default;
};

// Whether the text can be a pair's identity: kPairIdentityLength lower-case
// hexadecimal digits.
bool IsPairIdentity(std::string_view text);

struct Synchronisation {
  std::string name;
  std::string logFile;  // its log in the data directory; fixed when it is added
  std::vector<SyncPair> pairs;
};

// Two directories as entered: first and second.
using DirectoryPair = std::pair<std::string, std::string>;

class SyncStore {
 public:
  // Reads the file (a missing one is an empty store). When it cannot be read or is
  // damaged the store stays empty, keeps the text for the user (LoadFailure) and
  // refuses every save, so the file stays as it is.
  void Load();
  const std::optional<std::string>& LoadFailure() const { return loadFailure_; }

  size_t Count() const { return list_.size(); }
  // The synchronisation at index (from 0, in the order they were added).
  const Synchronisation& Get(size_t index) const { return list_.at(index); }
  std::vector<std::string> Names() const;
  // The first synchronisation whose name equals the text without regard to case; -1
  // when there is none.
  int IndexOfName(const std::string& name) const;

  // Why a synchronisation cannot be stored as entered, or nullopt: it needs a name of
  // one line that no other synchronisation has (without regard to case; ownIndex, -1
  // for a new one, is passed over) and at least one pair. The first failed check gives
  // the text.
  std::optional<std::string> Refusal(const std::string& name, size_t pairCount, int ownIndex) const;

  // The name is stored trimmed and cut to 20 characters, at most four pairs. Add gives
  // the new synchronisation a log name of its own and returns its index.
  size_t Add(const std::string& name, const std::vector<DirectoryPair>& pairs);
  // A pair that stays as it was keeps its last synchronisation and its identity; the
  // log name stays.
  void Change(size_t index, const std::string& name, const std::vector<DirectoryPair>& pairs);
  // Removes it and deletes its log (a log that cannot be deleted is passed over).
  void Delete(size_t index);
  void SetPairTimes(size_t index, size_t pair, const SyncTimes& times);
  // Gives the pair its identity (IsPairIdentity).
  void SetPairIdentity(size_t index, size_t pair, const std::string& identity);

  // Replaces the file atomically with the store (an empty store deletes it). 0 or an
  // error code; after a failed load always kErrorAccessDenied, and nothing is written.
  int32_t Save();
  // True while a change has not reached the file.
  bool SavePending() const { return pending_; }
  // The text for the user after a failed save.
  std::string SaveFailureText(int32_t code) const;

 private:
  std::string MakeLogName(const std::string& name) const;

  std::vector<Synchronisation> list_;
  std::optional<std::string> loadFailure_;
  bool pending_ = false;
};

// The program's one store, from the stores' start step to their end step.
extern std::unique_ptr<SyncStore> Synchronisations;

}  // namespace store
