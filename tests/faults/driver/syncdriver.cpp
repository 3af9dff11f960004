/*
 * Brings a pair of folders in a fault tree together once and changes both sides, then in a second
 * operation synchronises them again and returns the outcome as rows of fields. The two operations
 * share nothing in memory: the second loads the synchronisation that the first left in the tree's
 * data directory, so it has to follow the first on the same tree. Both use the store and the
 * engine themselves; only the display is a fake.
 */
#include "tests/faults/driver/syncdriver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "arkivo/engine/syncrun.h"
#include "arkivo/store/backups.h"
#include "arkivo/store/synchronisations.h"
#include "tests/arkivo/engine/fakesyncdisplay.h"
#include "tests/faults/faulttree.h"
#include "tests/support/filefixtures.h"

namespace faults {

namespace fs = std::filesystem;

namespace {

// The times of the pair's files when it was brought together, and of the users' edits.
const std::time_t kTogether = LocalTime(2024, 5, 1, 10, 0, 0);
// Nine days after kTogether, so an edited file differs by its time as well as its content.
const std::time_t kEdited = LocalTime(2024, 5, 10, 10, 0, 0);

// Bytes that differ from one offset to the next, so a torn or shifted copy shows.
std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The values repeat only after 251 bytes, which fits no power-of-two block, and the seeds used
  // here differ at each offset: seed 1 begins 1, 8, 15 and seed 3 begins 3, 10, 17.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

void Write(const std::string& path, const std::string& content, std::time_t time) {
  fs::create_directories(fs::path(path).parent_path());
  {
    // The inner block closes the stream before the times are set; a later flush would move the
    // modification time again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  SetTimes(path, time, 0);
}

// The data directory of the tree, and a home trash on the tree's file system.
void UseTreeDirectories(const std::string& tree) {
  SetDataDirForTesting(tree + "/" + kData + "/");
  // The 1 replaces an inherited value, which would lead to the user's own trash.
  setenv("XDG_DATA_HOME", (tree + "/" + kSyncHome).c_str(), 1);
}

}  // namespace

void PrepareSync(const std::string& tree) {
  UseTreeDirectories(tree);
  const std::string eins = tree + "/" + kSyncFirst + "/";
  const std::string zwei = tree + "/" + kSyncSecond + "/";
  // Both sides start with the same names, bytes and times, so later differences come from the
  // changes below.
  for (const std::string& side : {eins, zwei}) {
    Write(side + "brief.txt", "Brief, erste Fassung\n", kTogether);
    Write(side + "sub/notiz.txt", "Notiz, erste Fassung\n", kTogether);
    Write(side + "sub/tief/daten.bin", Pattern(9 * 1024, 2), kTogether);
    Write(side + "foto.jpg", Pattern(40 * 1024, 1), kTogether);
    Write(side + "konflikt.txt", "Konflikt, erste Fassung\n", kTogether);
    Write(side + "alter-name.txt", "wird umbenannt\n", kTogether);
    Write(side + "weg.txt", "wird gelöscht\n", kTogether);
    Write(side + "ordner-weg/x.txt", "im gelöschten Ordner\n", kTogether);
    for (int i = 0; i < 4; ++i)
      Write(side + "bleibt-" + std::to_string(i) + ".txt", "bleibt " + std::to_string(i) + "\n",
            kTogether);
  }
  store::SyncStore syncs;
  syncs.Load();
  syncs.Add(kDefinitionName, {{tree + "/" + kSyncFirst, tree + "/" + kSyncSecond}});
  FakeSyncDisplay display;
  engine::SyncRun run(display, syncs);
  run.RunSync(0);
  // Without a recorded time the pair was never brought together, and the changes below would have
  // no common state to differ from.
  if (!syncs.Get(0).pairs[0].lastSync) throw std::runtime_error("the first synchronisation failed");

  Write(eins + "brief.txt", "Brief, in eins geändert\n", kEdited);
  Write(zwei + "sub/notiz.txt", "Notiz, in zwei geändert, etwas länger\n", kEdited);
  Write(eins + "foto.jpg", Pattern(60 * 1024, 3), kEdited);
  Write(eins + "konflikt.txt", "Konflikt, in eins\n", kEdited);
  // Both sides have now changed the same file, a minute apart, so neither can pass for the
  // untouched one.
  Write(zwei + "konflikt.txt", "Konflikt, in zwei, später\n", kEdited + 60);
  fs::rename(eins + "alter-name.txt", eins + "neuer-name.txt");
  fs::remove(eins + "weg.txt");
  fs::remove_all(zwei + "ordner-weg");
  Write(eins + "neu/ganz-neu.txt", "ganz neu\n", kEdited);
  fs::create_symlink("brief.txt", zwei + "verweis");
}

std::vector<std::vector<std::string>> RunSync(const std::string& tree) {
  UseTreeDirectories(tree);
  store::SyncStore syncs;
  syncs.Load();
  // The code below reads entry 0, so anything but exactly one loaded synchronisation ends here.
  if (syncs.Count() != 1) return {{"store", syncs.LoadFailure().value_or("no synchronisation")}};
  const auto before = syncs.Get(0).pairs[0].lastSync;
  FakeSyncDisplay display;
  engine::SyncRun run(display, syncs);
  run.RunSync(0);
  // What reached the file.
  store::SyncStore saved;
  // A second store reads the file again, so a time changed only in memory counts as "none". The
  // count is tested first because Get(0) needs an entry.
  saved.Load();
  const bool stored = saved.Count() == 1 && saved.Get(0).pairs[0].lastSync != before;
  return {{"status", std::to_string(run.RunStatus)},
          {"copied", std::to_string(run.TotalCopied)},
          {"trashed", std::to_string(run.TotalTrashed)},
          {"row", display.resultCell(1)},
          {"stored", stored ? "new" : "none"}};
}

}  // namespace faults
