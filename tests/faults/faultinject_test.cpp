// The fault library itself, preloaded into cat: which calls it fails, from when, how
// often, with which errno, and what it reports.
#include <gtest/gtest.h>

#include <string>

#include "tests/faults/faultrun.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace faults {
namespace {

class FaultLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locale.set("LC_ALL", "C");
    dir.writeFile("in/a", "eins\n");
    dir.writeFile("in/b", "zwei\n");
    dir.makeDir("other");
  }

  DriverOutcome Cat(const std::string& below, const std::optional<Fault>& fault,
                    const std::vector<std::string>& settings = {}) const {
    return RunUnderFaults("/bin/cat", {dir / "in/a", dir / "in/b", dir / "in/a"}, below, fault,
                          dir.path(), settings);
  }

  ScopedEnvironment locale;
  TempDir dir;
};

TEST_F(FaultLibraryTest, CountsOnlyCallsBelowTheFolder) {
  const DriverOutcome inside = Cat(dir / "in", std::nullopt);
  EXPECT_EQ(inside.exitCode, 0);
  EXPECT_EQ(inside.output, "eins\nzwei\neins\n");
  EXPECT_EQ(inside.calls.at("open"), 3);
  EXPECT_EQ(inside.injected, 0);

  const DriverOutcome outside = Cat(dir / "other", Fault{"open", "EIO", 1, false});
  EXPECT_EQ(outside.exitCode, 0);
  EXPECT_EQ(outside.output, "eins\nzwei\neins\n");
  EXPECT_EQ(outside.calls.at("open"), 0);
  EXPECT_EQ(outside.injected, 0);
}

TEST_F(FaultLibraryTest, FailsTheNthCallOnceOrFromThenOn) {
  const DriverOutcome once = Cat(dir / "in", Fault{"open", "EIO", 2, true});
  EXPECT_EQ(once.exitCode, 1);
  EXPECT_EQ(once.output, "eins\neins\n");
  EXPECT_EQ(once.errors, "/bin/cat: " + (dir / "in/b") + ": Input/output error\n");
  EXPECT_EQ(once.injected, 1);
  EXPECT_EQ(once.faults, std::vector<std::string>{"open " + (dir / "in/b")});

  const DriverOutcome on = Cat(dir / "in", Fault{"open", "ENOSPC", 2, false});
  EXPECT_EQ(on.exitCode, 1);
  EXPECT_EQ(on.output, "eins\n");
  EXPECT_EQ(on.errors, "/bin/cat: " + (dir / "in/b") + ": No space left on device\n/bin/cat: " +
                           (dir / "in/a") + ": No space left on device\n");
  EXPECT_EQ(on.injected, 2);
}

// cat reads with read or copy_file_range: either fails on the descriptor of a file
// below the folder, which the report names by its path.
TEST_F(FaultLibraryTest, FailsCallsOnDescriptorsOfFilesBelowTheFolder) {
  const DriverOutcome failed = Cat(dir / "in", Fault{"read,copy", "EIO", 1, true});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.output, "zwei\neins\n");
  ASSERT_EQ(failed.faults.size(), 1u);
  EXPECT_TRUE(failed.faults[0].ends_with(" " + (dir / "in/a"))) << failed.faults[0];
}

// With the fast copy refused cat reads; no read moves more than the chunk, so each file
// of five bytes takes three reads and one that finds its end. Refusals are neither
// counted nor faults.
TEST_F(FaultLibraryTest, RefusesTheFastCopyAndMovesAChunkPerCall) {
  const DriverOutcome fast = Cat(dir / "in", std::nullopt);
  EXPECT_EQ(fast.calls.at("copy"), 6);
  EXPECT_EQ(fast.calls.at("read"), 0);

  const DriverOutcome whole = Cat(dir / "in", std::nullopt, {"FAULT_REFUSE=copy"});
  EXPECT_EQ(whole.exitCode, 0);
  EXPECT_EQ(whole.output, "eins\nzwei\neins\n");
  EXPECT_EQ(whole.calls.at("copy"), 0);
  EXPECT_EQ(whole.calls.at("read"), 6);
  EXPECT_EQ(whole.injected, 0);

  const DriverOutcome chunked =
      Cat(dir / "in", std::nullopt, {"FAULT_REFUSE=copy", "FAULT_CHUNK=2"});
  EXPECT_EQ(chunked.exitCode, 0);
  EXPECT_EQ(chunked.output, "eins\nzwei\neins\n");
  EXPECT_EQ(chunked.calls.at("read"), 12);

  // An interrupted read is tried again: the output stays whole, with one call more.
  const DriverOutcome interrupted =
      Cat(dir / "in", Fault{"read", "EINTR", 2, true}, {"FAULT_REFUSE=copy", "FAULT_CHUNK=2"});
  EXPECT_EQ(interrupted.exitCode, 0);
  EXPECT_EQ(interrupted.output, "eins\nzwei\neins\n");
  EXPECT_EQ(interrupted.calls.at("read"), 13);
  EXPECT_EQ(interrupted.faults, std::vector<std::string>{"read " + (dir / "in/a")});
}

}  // namespace
}  // namespace faults
