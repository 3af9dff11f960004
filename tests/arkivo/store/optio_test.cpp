#include "arkivo/store/optio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/childprocess.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

namespace {

// boxes records the message boxes that the settings raise, so a test can count them and read their
// text. path is built from temp and must stay declared after it.
class SettingsTest : public ::testing::Test {
 protected:
  // The file as its lines, each of which must end with CR LF.
  std::vector<std::string> SavedLines() const { return CrLfLines(temp.readFile("arkivo.ini")); }

  TempDir temp;
  const std::string path = temp / "arkivo.ini";
  RecordingBoxPresenter boxes;
  toptionen settings;
};

// A missing file is a normal start, not an error. The default of each line is the text "0", so
// even the last backup's name is "0" and counts as present.
TEST_F(SettingsTest, WithoutFileAllTwelveLinesAreZero) {
  ASSERT_TRUE(settings.init(path));

  std::string name;
  EXPECT_TRUE(settings.GetLastBackup(name));
  EXPECT_EQ(name, "0");
  // Starting at -1 shows that the getter really writes the zeros.
  int32_t left = -1, top = -1;
  settings.GetMainFormPos(left, top);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_FALSE(settings.GetCB1());
  EXPECT_FALSE(settings.GetCheckDirDate());

  ASSERT_EQ(settings.SaveToFile(path), 0);
  EXPECT_EQ(SavedLines(), std::vector<std::string>(12, "0"));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SettingsTest, EachSetterWritesItsOwnLines) {
  ASSERT_TRUE(settings.init(path));
  settings.SetLastBackup("Grüße");
  settings.Setneuformpos(11, 12, 13);
  settings.SetMainFormPos(-8, -8);
  settings.SetKopFormPos(61, 62, 63, 64);
  settings.SetCB1(true);
  settings.SetCheckDirDate(false);

  ASSERT_EQ(settings.SaveToFile(path), 0);
  // The file is code page 1252: ü is 0xFC, ß 0xDF.
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"Gr\xFC\xDF"
                                                    "e",
                                                    "11", "12", "13", "-8", "-8", "61", "62", "63",
                                                    "64", "1", "0"}));

  // A second object has to take its values from the file, not from what the setters left in
  // memory.
  toptionen reread;
  ASSERT_TRUE(reread.init(path));
  std::string name;
  int32_t a, b, c, d;
  EXPECT_TRUE(reread.GetLastBackup(name));
  EXPECT_EQ(name, "Grüße");
  reread.Getneuformpos(a, b, c);
  EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({11, 12, 13}));
  reread.GetMainFormPos(a, b);
  EXPECT_EQ(std::vector<int32_t>({a, b}), std::vector<int32_t>({-8, -8}));
  reread.GetKopFormPos(a, b, c, d);
  EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({61, 62, 63, 64}));
  EXPECT_TRUE(reread.GetCB1());
  EXPECT_FALSE(reread.GetCheckDirDate());
}

// The five lines present keep their values, "-8" included, and the seven missing ones are filled
// with "0".
TEST_F(SettingsTest, ShortFileIsFilledUpToTwelveLines) {
  temp.writeFile("arkivo.ini", "Fotos\r\n100\r\n200\r\n300\r\n-8\r\n");
  ASSERT_TRUE(settings.init(path));
  ASSERT_EQ(settings.SaveToFile(path), 0);
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"Fotos", "100", "200", "300", "-8", "0", "0",
                                                    "0", "0", "0", "0", "0"}));
}

TEST_F(SettingsTest, LinesAfterElevenAreKeptUnchanged) {
  temp.writeFile("arkivo.ini",
                 "A\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n0\r\n1\r\nzwölf\r\n 13 \r\n");
  ASSERT_TRUE(settings.init(path));
  settings.SetMainFormPos(40, 50);
  settings.SetCB1(true);
  ASSERT_EQ(settings.SaveToFile(path), 0);

  const std::vector<std::string> saved = SavedLines();
  ASSERT_EQ(saved.size(), 14u);
  EXPECT_EQ(saved[12], "zwölf");
  EXPECT_EQ(saved[13], " 13 ");
  EXPECT_EQ(saved[4], "40");
  EXPECT_EQ(saved[10], "1");
}

TEST_F(SettingsTest, LineEndsOfAnyKindAreRead) {
  temp.writeFile("arkivo.ini", "Name\r10\n20\r\n");
  ASSERT_TRUE(settings.init(path));
  int32_t left, top, width;
  settings.Getneuformpos(left, top, width);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 20);
  EXPECT_EQ(width, 0);
}

// The variable is overwritten even when the result is false, so a caller cannot count on its old
// value.
TEST_F(SettingsTest, EmptyLastBackupNameGivesFalse) {
  settings.SetLastBackup("");
  std::string name = "vorher";
  EXPECT_FALSE(settings.GetLastBackup(name));
  EXPECT_EQ(name, "");
}

TEST_F(SettingsTest, LineBreaksInTheNameCannotShiftTheLines) {
  settings.SetLastBackup("zwei\r\nZeilen\n");
  settings.SetMainFormPos(7, 8);
  ASSERT_EQ(settings.SaveToFile(path), 0);
  const std::vector<std::string> saved = SavedLines();
  ASSERT_EQ(saved.size(), 12u);
  EXPECT_EQ(saved[4], "7");
}

// The text is compared as it stands and not read as a number, so "01" and "+1" are false.
TEST_F(SettingsTest, FlagsAreTrueOnlyForExactlyOne) {
  const std::pair<std::string, bool> cases[] = {
      {"1", true},  {" 1", false}, {"1 ", false}, {"01", false}, {"+1", false},
      {"0", false}, {"", false},   {"ja", false}, {"11", false},
  };
  for (const auto& [text, expected] : cases) {
    std::string file;
    for (int line = 0; line < 10; ++line) file += "0\r\n";
    file += text + "\r\n" + text + "\r\n";
    temp.writeFile("arkivo.ini", file);
    toptionen read;
    ASSERT_TRUE(read.init(path));
    EXPECT_EQ(read.GetCB1(), expected) << '"' << text << '"';
    EXPECT_EQ(read.GetCheckDirDate(), expected) << '"' << text << '"';
  }
}

// A sign and leading zeros are allowed. The smallest number is written as -2147483647 - 1 because
// 2147483648 does not fit an int before the minus is applied.
TEST_F(SettingsTest, NumbersAreReadAsWholeSigned32BitNumbers) {
  const std::pair<std::string, int32_t> valid[] = {
      {"0", 0},
      {"42", 42},
      {"-8", -8},
      {"+7", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"007", 7},
  };
  for (const auto& [text, expected] : valid) {
    temp.writeFile("arkivo.ini", "n\r\n1\r\n2\r\n3\r\n" + text + "\r\n");
    toptionen read;
    ASSERT_TRUE(read.init(path));
    int32_t left = -1, top = -1;
    read.GetMainFormPos(left, top);
    EXPECT_EQ(left, expected) << text;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// Spaces, fractions, hex and a doubled or lone sign are refused, and 2147483648 is one above the
// largest 32-bit number. The message counts lines from 1, so index 4 is "Zeile 5". The next line,
// 77, is still read.
TEST_F(SettingsTest, LineWithoutWholeNumberIsReportedOnceReadAsZeroAndRepaired) {
  const std::string invalid[] = {"abc", "", " 5", "5 ", "1.5", "0x10", "+-5", "-", "2147483648"};
  for (const std::string& text : invalid) {
    boxes.boxes.clear();
    temp.writeFile("arkivo.ini", "n\r\n1\r\n2\r\n3\r\n" + text + "\r\n77\r\n");
    toptionen read;
    ASSERT_TRUE(read.init(path));
    int32_t left = -1, top = -1;
    read.GetMainFormPos(left, top);
    EXPECT_EQ(left, 0) << text;
    EXPECT_EQ(top, 77) << text;
    ASSERT_EQ(boxes.boxes.size(), 1u) << text;
    EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Information);
    EXPECT_TRUE(boxes.boxes[0].beeped);
    EXPECT_NE(boxes.boxes[0].text.find("Zeile 5 der Einstellungsdatei steht keine ganze Zahl: \"" +
                                       text + "\""),
              std::string::npos)
        << boxes.boxes[0].text;

    // The first read has replaced the bad text by "0" in memory, so a second read raises no box
    // and saving repairs the file.
    read.GetMainFormPos(left, top);
    EXPECT_EQ(boxes.boxes.size(), 1u) << "reported again: " << text;
    ASSERT_EQ(read.SaveToFile(path), 0);
    EXPECT_EQ(SavedLines()[4], "0");
  }
}

TEST_F(SettingsTest, FileThatExistsButCannotBeReadFailsInit) {
  temp.makeDir("elsewhere");
  // The link leads to a directory, so something stands at the path although it cannot be read as a
  // file.
  std::filesystem::create_symlink(temp / "elsewhere", path);
  EXPECT_FALSE(settings.init(path));
}

// A folder that may be read but not searched: the file is listed there, yet it cannot
// be examined. Taken for a missing file, its defaults would be saved over it.
TEST_F(SettingsTest, FileThatCannotBeExaminedFailsInit) {
  temp.makeDir("folder");
  temp.writeFile("folder/arkivo.ini", "Briefe\r\n");
  ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
  // 0744 lets other users list the folder but not search it. temp itself gets 0755 so that they
  // can reach the folder at all; root would pass over both, hence the ordinary user.
  ASSERT_EQ(chmod((temp / "folder").c_str(), 0744), 0);
  const std::string result = RunAsOrdinaryUser(
      [&] { return std::string(settings.init(temp / "folder/arkivo.ini") ? "read" : "refused"); });
  EXPECT_EQ(result, "refused");
}

// The file inside keeps the directory from being empty, so it cannot simply be replaced. The save
// must return an error code and leave the content alone.
TEST_F(SettingsTest, FailedSaveIsReported) {
  temp.writeFile("arkivo.ini/kept", "x");  // a directory stands where the file goes
  EXPECT_NE(settings.SaveToFile(path), 0);
  EXPECT_EQ(temp.readFile("arkivo.ini/kept"), "x");
}

}  // namespace
