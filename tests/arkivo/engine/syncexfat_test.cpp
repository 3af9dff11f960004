// The synchronisation between a folder and a real exFAT stick (exfatstick.h): copies are
// put in place without an exclusive rename or hard links, names the stick takes for one
// are reported and left alone on both sides, and the stick's coarse times and changing
// inode numbers make nothing look changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/arkivo/engine/syncfixture.h"
#include "tests/support/exfatstick.h"
#include "tests/support/filefixtures.h"

namespace fs = std::filesystem;

namespace {

class SyncExfatTest : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    if (!stick.mounted()) GTEST_SKIP() << stick.failure();
    fs::create_directory(OnStick());
  }
  std::string OnStick() const { return stick / "zwei"; }
  bool LogHolds(const std::string& part) const {
    for (const std::string& line : LogLines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  ExfatStick stick;
};

TEST_F(SyncExfatTest, CopiesBothWaysAndTellsWhatTheStickCannotHold) {
  const std::time_t old = LocalTime(2024, 3, 1, 10, 0, 0);
  Write("eins/brief.txt", "Brief", old);
  Write("eins/Rechnung.txt", "groß", old);
  Write("eins/rechnung.txt", "klein", old);
  Write("eins/was?.txt", "Frage", old);
  fs::create_symlink("brief.txt", dir / "eins/verweis");
  Define({{First(), OnStick()}});
  boxes.answers = {true};  // the stick's folder is empty: fill it

  RunAgain();

  EXPECT_EQ(FileBytes(OnStick() + "/brief.txt"), "Brief");
  // One of the two names may have reached the stick; the other never replaced it.
  const std::string rechnung = FileBytes(OnStick() + "/rechnung.txt");
  EXPECT_TRUE(rechnung == "groß" || rechnung == "klein") << rechnung;
  EXPECT_EQ(FileBytes(First() + "/Rechnung.txt"), "groß");
  EXPECT_EQ(FileBytes(First() + "/rechnung.txt"), "klein");
  EXPECT_TRUE(LogHolds("Groß- und Kleinschreibung")) << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(LogHolds(dir / "eins/was?.txt")) << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(LogHolds(dir / "eins/verweis")) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(display.resultCell(1).substr(0, 3), "?? ");

  // A change on the stick comes back; the stick's rounded times copy nothing else.
  std::ofstream(OnStick() + "/brief.txt", std::ios::binary) << "Brief, auf dem Stick geändert";
  SetTimes(OnStick() + "/brief.txt", LocalTime(2024, 3, 2, 9, 0, 0), 0);
  RunAgain();
  EXPECT_EQ(FileBytes(First() + "/brief.txt"), "Brief, auf dem Stick geändert");
  EXPECT_EQ(run->TotalCopied, 1);
  RunAgain();
  EXPECT_EQ(run->TotalCopied, 0);
}

}  // namespace
