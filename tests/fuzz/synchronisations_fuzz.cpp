// synchronisationen.dat as the synchronisations store loads it: a file it cannot take
// leaves the store empty and is never written; what it takes keeps its rules (a name,
// unique without regard to case, a log in the data directory, one to four pairs of two
// directories) and saves and loads again unchanged.
#include <string_view>

#include "arkivo/store/backups.h"
#include "arkivo/store/synchronisations.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "tests/fuzz/fuzzing.h"

namespace {

bool SameStores(const store::SyncStore& a, const store::SyncStore& b) {
  if (a.Count() != b.Count()) return false;
  for (size_t i = 0; i < a.Count(); ++i) {
    const store::Synchronisation& x = a.Get(i);
    const store::Synchronisation& y = b.Get(i);
    if (x.name != y.name || x.logFile != y.logFile || x.pairs != y.pairs) return false;
  }
  return true;
}

// The rules every synchronisation the store took keeps.
void CheckTaken(const store::SyncStore& syncs) {
  for (size_t i = 0; i < syncs.Count(); ++i) {
    const store::Synchronisation& sync = syncs.Get(i);
    FUZZ_CHECK(!sync.name.empty() && shared::TrimText(sync.name) == sync.name);
    FUZZ_CHECK(shared::LeftChars(sync.name, store::kMaxSyncNameLength) == sync.name);
    FUZZ_CHECK(syncs.IndexOfName(sync.name) == static_cast<int>(i));
    FUZZ_CHECK(!sync.logFile.empty() && sync.logFile != "." && sync.logFile != ".." &&
               sync.logFile.find('/') == std::string::npos &&
               sync.logFile.find('\0') == std::string::npos);
    FUZZ_CHECK(!sync.pairs.empty() && sync.pairs.size() <= store::kMaxSyncPairs);
    for (const store::SyncPair& pair : sync.pairs) {
      FUZZ_CHECK(!pair.first.empty() && !pair.second.empty());
      FUZZ_CHECK(!pair.lastSync || pair.lastSync->begin <= pair.lastSync->end);
      FUZZ_CHECK(pair.identity.empty() || store::IsPairIdentity(pair.identity));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzzing::ScratchDir();
  SetDataDirForTesting(dir);
  const std::string path = dir + store::kSynchronisationsFileName;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  fuzzing::WriteInput(path, file);

  store::SyncStore loaded;
  loaded.Load();
  if (loaded.LoadFailure()) {
    // Nothing taken, and the file stays as it is whatever the program does.
    FUZZ_CHECK(loaded.Count() == 0);
    FUZZ_CHECK(loaded.Save() != 0);
    std::string kept;
    FUZZ_CHECK(platform::ReadFileBytes(path, kept) && kept == file);
    return 0;
  }
  CheckTaken(loaded);

  // Saved and loaded again: the same synchronisations; an empty store leaves no file.
  FUZZ_CHECK(loaded.Save() == 0);
  FUZZ_CHECK(platform::FileExists(path) == (loaded.Count() > 0));
  store::SyncStore reloaded;
  reloaded.Load();
  FUZZ_CHECK(!reloaded.LoadFailure());
  FUZZ_CHECK(SameStores(loaded, reloaded));
  return 0;
}
