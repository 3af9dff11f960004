// A synchronisation run on real fixture trees: the pair eins/zwei in a temporary
// directory, a store, a fixed clock, the box and launcher doubles, a fake run dialog, a
// counted flush and a home trash of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/engine/syncrun.h"
#include "arkivo/store/synchronisations.h"
#include "tests/arkivo/engine/fakesyncdisplay.h"
#include "tests/support/doubles.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

using Lines = std::vector<std::string>;

// The log's head on the fixed day, the line with no errors, and the heads of its lists.
extern const std::string kSyncTitle;
extern const std::string kNoErrors;
extern const std::string kErrorsHead;
extern const std::string kConflictsHead;
extern const std::string kTrashedHead;
// What a conflict name made on the fixed day carries: " (Konflikt 17.05.2024 09.05)".
extern const std::string kConflictTag;
std::string Copied(int n);
std::string Trashed(int n);

// One entry the trash holds: its name there and its info file's lines.
struct TrashedEntry {
  std::string name;
  Lines info;
};

class SyncFixture : public ::testing::Test {
 protected:
  // The fixed moment of every test: 17.05.2024 09:05:30.
  static double FixedNow();

  void SetUp() override;
  void TearDown() override;

  std::string First() const { return dir / "eins"; }
  std::string Second() const { return dir / "zwei"; }
  // The home trash of the test: on the file system of the trees.
  std::string HomeTrash() const { return dir / "daten-home/Trash"; }

  // The synchronisation "Test" of the pair eins/zwei, or of the given pairs.
  void Define();
  void Define(const std::vector<store::DirectoryPair>& pairs);
  // Runs it (again) as the dialog would: a fresh run; the boxes and the display record
  // this run only (the display keeps its hook).
  void RunAgain();

  std::optional<store::SyncTimes> StoredTimes(size_t pair = 0) const;
  Lines LogLines() const;
  // A tree as TreeListing shows it, without the pairs' state files.
  static Lines Listing(const std::string& root);
  // What the trash at the path holds, by name.
  static std::vector<TrashedEntry> TrashEntries(const std::string& trash);
  // The state files at a directory's root.
  static Lines StateFiles(const std::string& root);

  void Write(const std::string& path, const std::string& content, std::time_t modified) const;

  ScopedEnvironment environment;
  TempDir dir;
  TempDir data;
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  FakeSyncDisplay display;
  store::SyncStore store;
  std::optional<engine::SyncRun> run;
  int flushes = 0;
};
