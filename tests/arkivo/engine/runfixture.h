// A backup run on real fixture trees: a temporary source and target area, a
// definition in the store, a fixed clock, the box and launcher doubles and a fake
// run dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arkivo/engine/backuprun.h"
#include "tests/arkivo/engine/fakerundisplay.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

// Sets an entry's last-write time (local time, links not followed).
void SetModified(const std::string& path, int year, int month, int day, int hour, int minute,
                 int second);

// The instant of a local calendar time: a cut-off, or a file's time.
int64_t LocalInstant(int year, int month, int day, int hour, int minute, int second);

class RunFixture : public ::testing::Test {
 protected:
  // The fixed moment of every test: 17.05.2024 09:05:30.
  static double FixedNow();
  // Sets the test clock to a fixed local moment (a supplementary run distrusts a cut-off
  // later than its clock's now).
  static void ClockAt(int year, int month, int day, int hour, int minute, int second);

  void SetUp() override;
  void TearDown() override;

  // Adds a grid row for source directory "src/<name>"-like paths: the source and the
  // target directory as the main window forms it (target + "/" + last level).
  void AddRow(const std::string& source);
  virtual std::string Target() const { return dir / "target"; }

  std::string LogPath() const;
  std::vector<std::string> LogLines() const;
  // The log's message lines (between its head and its count), sorted; none when it
  // reports no errors.
  std::vector<std::string> Messages() const;
  std::string TitleLine() const;
  std::string PreviousLine(const std::string& date, const std::string& time) const;
  // The previous-backup line of a definition never backed up.
  static constexpr char kNoPreviousLine[] = "(Vorhergehende Sicherung: keine)";
  // The log's last line: "1 Datei wurde kopiert.", "<n> Dateien wurden kopiert.".
  static std::string CopiedLine(int n);
  // Last-backup date and time of the definition as texts.
  std::string StoredDate() const;
  std::string StoredTime() const;

  TempDir dir;
  TempDir data;
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  FakeRunDisplay display;
  engine::BackupRun run{display};
};
