#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/textfile.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

namespace {

using Lines = std::vector<std::string>;

TEST(WriteTextFile, WritesCodePage1252WithCrLf) {
  TempDir dir;
  const Lines lines = {"Grüße aus Köln", "", "Preis: 5 € – Maß"};
  ASSERT_EQ(WriteTextFile(dir / "list.lst", lines), 0);
  EXPECT_EQ(dir.readFile("list.lst"),
            "Gr\xFC\xDF"
            "e aus K\xF6ln\r\n\r\nPreis: 5 \x80 \x96 Ma\xDF\r\n");

  Lines read = {"stale"};
  ASSERT_TRUE(ReadTextFile(dir / "list.lst", read));
  EXPECT_EQ(read, lines);
}

TEST(WriteTextFile, TextBeyond1252BecomesUtf8WithByteOrderMark) {
  TempDir dir;
  const struct {
    const char* why;
    Lines lines;
  } cases[] = {
      {"letters outside 1252", {"Łódź", "Grüße", "日本語"}},
      {"a name that is no valid UTF-8", {"/home/u/caf\xE9", "ok"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(WriteTextFile(dir / "f.txt", c.lines), 0);
    std::string expected = "\xEF\xBB\xBF";
    for (const std::string& line : c.lines) expected += line + "\r\n";
    EXPECT_EQ(dir.readFile("f.txt"), expected);
    Lines read;
    ASSERT_TRUE(ReadTextFile(dir / "f.txt", read));
    EXPECT_EQ(read, c.lines);
  }
}

TEST(ReadTextFile, AcceptsEveryLineEnd) {
  TempDir dir;
  const struct {
    const char* bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR are two line ends
      {"a\r\n\n", {"a", ""}},
      {"\xE4\xFC\x80", {"äü€"}},
      {"\xEF\xBB\xBF\xC3\xA4\r\nx", {"ä", "x"}},
  };
  for (const auto& c : cases) {
    dir.writeFile("f", c.bytes);
    Lines read = {"stale"};
    ASSERT_TRUE(ReadTextFile(dir / "f", read));
    EXPECT_EQ(read, c.lines) << "bytes: " << c.bytes;
  }
}

TEST(ReadTextFile, MissingFileOrDirectoryGivesFalseAndNoLines) {
  TempDir dir;
  dir.makeDir("sub");
  for (const char* name : {"missing", "sub"}) {
    Lines read = {"stale"};
    EXPECT_FALSE(ReadTextFile(dir / name, read)) << name;
    EXPECT_TRUE(read.empty()) << name;
  }
}

TEST(WriteFileAtomic, ReplacesContentAndKeepsPermissionBits) {
  TempDir dir;
  dir.writeFile("data", std::string(5000, 'o'));
  ASSERT_EQ(chmod((dir / "data").c_str(), 0640), 0);

  ASSERT_EQ(WriteFileAtomic(dir / "data", "new"), 0);
  EXPECT_EQ(dir.readFile("data"), "new");
  EXPECT_EQ(StatOf(dir / "data").st_mode & 07777, 0640u);
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"data"}));
}

TEST(WriteFileAtomic, NewFileGetsTheUsualCreationMode) {
  TempDir dir;
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(WriteFileAtomic(dir / "fresh", ""), 0);
  EXPECT_EQ(dir.readFile("fresh"), "");
  EXPECT_EQ(StatOf(dir / "fresh").st_mode & 07777, 0666u & ~mask);
}

TEST(WriteFileAtomic, ReportsFailuresWithoutLeavingAnything) {
  TempDir dir;
  dir.makeDir("sub");
  EXPECT_EQ(WriteFileAtomic(dir / "missing/data", "x"), kErrorPathNotFound);
  EXPECT_EQ(WriteFileAtomic(dir / "sub", "x"), kErrorAccessDenied);
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"sub"}));
  EXPECT_TRUE(ListNames(dir / "sub").empty());
}

TEST(WriteFileAtomic, FullDiskKeepsTheOldFile) {
  TempDir dir;
  TmpfsMount small(dir / "small", "64k");
  if (!small.mounted()) GTEST_SKIP() << small.failure();
  dir.writeFile("small/arkivo.dat", "old records");

  EXPECT_EQ(WriteFileAtomic(dir / "small/arkivo.dat", std::string(256 * 1024, 'r')),
            kErrorDiskFull);
  EXPECT_EQ(dir.readFile("small/arkivo.dat"), "old records");
  EXPECT_EQ(ListNames(dir / "small"), (std::vector<std::string>{"arkivo.dat"}));
}

}  // namespace
