// A backup check and a completion on real fixture trees: a temporary source and target
// area, a definition in the store, a fixed clock, the box double and fake dialogs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backupcompletion.h"
#include "tests/arkivo/engine/fakecheckdisplay.h"
#include "tests/arkivo/engine/fakecompletiondisplay.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

class CheckFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A check row for a source directory "src/<name>": the source and its target
  // directory as the main window forms them (target + "/" + last level).
  void AddRow(const std::string& name);
  std::string Source(const std::string& name) const { return dir / ("src/" + name); }
  virtual std::string Target() const { return dir / "target"; }
  // "Dateizählung ..." of the fixed moment 17.05.2024 09:05.
  std::string Head() const;
  // The completion filled from the last check, with the check's filter texts.
  void FillCompletion();

  TempDir dir;
  TempDir data;
  RecordingBoxPresenter boxes;
  FakeCheckDisplay display;
  engine::BackupCheck check{display};
  FakeCompletionDisplay list;
  engine::BackupCompletion completion{list};
};
