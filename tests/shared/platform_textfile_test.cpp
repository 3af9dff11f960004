/*
 * Exercises the text file reader and writer and the atomic replacement of files, on real files
 * whose bytes, modes and neighbours are looked at afterwards. Lines go out with CR LF, in code
 * page 1252 where that reads back unchanged and otherwise in UTF-8 with a byte order mark.
 * ReadTextFile comes in two forms: one returns true or false, the other an error code and fills a
 * FileOrigin. Listings after a write show that no temporary file stays behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/textfile.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

using Lines = std::vector<std::string>;

TEST(WriteTextFile, WritesCodePage1252WithCrLf) {
  TempDir dir;
  const Lines lines = {"Grüße aus Köln", "", "Preis: 5 € – Maß"};
  ASSERT_EQ(WriteTextFile(dir / "list.lst", lines), 0);
  // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
  // the next letter is an e. In 1252 the euro sign is \x80 and the dash \x96.
  EXPECT_EQ(dir.readFile("list.lst"),
            "Gr\xFC\xDF"
            "e aus K\xF6ln\r\n\r\nPreis: 5 \x80 \x96 Ma\xDF\r\n");

  // Starts with a line in it, so that a reader that appends instead of replacing would fail the
  // comparison.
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
      // In 1252 the file would start with the bytes of the mark and read back without
      // these three letters.
      {"a first line starting with the mark's letters", {"ï»¿/home/u", "ï»¿"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(WriteTextFile(dir / "f.txt", c.lines), 0);
    // The mark comes once and the encoding holds for the whole file: "Grüße" would fit 1252 but
    // becomes UTF-8 because "Łódź" stands beside it. The lone \xE9 goes out and comes back as that
    // same byte.
    std::string expected = "\xEF\xBB\xBF";
    for (const std::string& line : c.lines) expected += line + "\r\n";
    EXPECT_EQ(dir.readFile("f.txt"), expected);
    Lines read;
    ASSERT_TRUE(ReadTextFile(dir / "f.txt", read));
    EXPECT_EQ(read, c.lines);
  }
}

TEST(WriteTextFile, ALineWithALineBreakIsRefusedAndNothingIsWritten) {
  TempDir dir;
  dir.writeFile("old.dat", "old\r\n");
  for (const char* line : {"a\nb", "a\rb", "a\r\nb", "\n", "trailing\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(line)));
    // The bad line stands between two good ones, so a writer that put out lines before checking
    // them all would have damaged the old file.
    EXPECT_EQ(WriteTextFile(dir / "old.dat", {"first", line, "last"}), kErrorInvalidData);
    EXPECT_EQ(dir.readFile("old.dat"), "old\r\n");
    EXPECT_EQ(WriteTextFile(dir / "new.dat", {line}), kErrorInvalidData);
    EXPECT_FALSE(dir.exists("new.dat"));
  }
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"old.dat"}));
}

TEST(ReadTextFile, TellsAMissingFileFromOneThatCannotBeRead) {
  TempDir dir;
  dir.makeDir("folder");
  dir.writeFile("locked", "x");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
  // The ordinary user must be able to pass through the directory; otherwise "locked" would fail
  // because of its parent and not because of its own mode.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // Runs as an ordinary user because root may read a file of mode 0.
  const std::string result = RunAsOrdinaryUser([&] {
    std::string codes;
    for (const char* name : {"missing", "folder", "locked"}) {
      Lines lines = {"stale"};
      FileOrigin origin;
      const int code = ReadTextFile(dir / name, lines, origin);
      // Any line left over from "stale" would show as "(lines)" in the result, so the expected
      // text also proves that a failed read empties the vector.
      codes += std::to_string(code) + (lines.empty() ? " " : "(lines) ");
    }
    return codes;
  });
  EXPECT_EQ(result, "2 5 5 ");
}

// Write permission for the group (0664) or for others (0646) is each enough for writableByOthers,
// whoever owns the file.
TEST(ReadTextFile, TellsWhoMayHaveWrittenTheFile) {
  TempDir dir;
  struct Case {
    mode_t mode;
    uid_t owner;
    bool ownedByUser;
    bool writableByOthers;
  } cases[] = {{0644, geteuid(), true, false},  {0600, geteuid(), true, false},
               {0664, geteuid(), true, true},   {0646, geteuid(), true, true},
               {0644, kOtherUid, false, false}, {0666, kOtherUid, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.mode));
    dir.writeFile("list.dat", "a\r\nb\r\n");
    ASSERT_EQ(chmod((dir / "list.dat").c_str(), c.mode), 0);
    // A group of -1 leaves the group as it is. Handing the file to its present owner works without
    // root, so only the kOtherUid cases are passed over.
    if (chown((dir / "list.dat").c_str(), c.owner, static_cast<gid_t>(-1)) != 0) {
      std::cout << "[ SKIPPED  ] handing a file to another user needs root\n";
      continue;
    }
    Lines lines;
    FileOrigin origin;
    ASSERT_EQ(ReadTextFile(dir / "list.dat", lines, origin), 0);
    EXPECT_EQ(lines, (Lines{"a", "b"}));
    EXPECT_EQ(origin.ownedByUser, c.ownedByUser);
    EXPECT_EQ(origin.writableByOthers, c.writableByOthers);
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
  // An end of line closes a line and does not open a new one: "a\r\nb\r\n" gives two lines, not
  // three. So an empty file has no line, while a lone "\r\n" is one empty line.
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
  // Far longer than the new content, so that writing over the old bytes without cutting the file
  // would leave a tail to be seen.
  dir.writeFile("data", std::string(5000, 'o'));
  ASSERT_EQ(chmod((dir / "data").c_str(), 0640), 0);

  ASSERT_EQ(WriteFileAtomic(dir / "data", "new"), 0);
  EXPECT_EQ(dir.readFile("data"), "new");
  EXPECT_EQ(StatOf(dir / "data").st_mode & 07777, 0640u);
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"data"}));
}

TEST(WriteFileAtomic, NewFileGetsTheUsualCreationMode) {
  TempDir dir;
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the new file must get 0666 & ~022 = 0644.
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
  // A directory in the place of the file is refused, not replaced, and the listings show that
  // nothing was put beside it or into it.
  EXPECT_EQ(WriteFileAtomic(dir / "sub", "x"), kErrorAccessDenied);
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"sub"}));
  EXPECT_TRUE(ListNames(dir / "sub").empty());
}

TEST(WriteFileAtomic, FullDiskKeepsTheOldFile) {
  TempDir dir;
  TmpfsMount small(dir / "small", "64k");
  if (!small.mounted()) GTEST_SKIP() << small.failure();
  dir.writeFile("small/arkivo.dat", "old records");

  // 256 KiB cannot fit a 64 KiB file system, so the write fails midway; the old records survive
  // only if they are not touched before the new content is complete.
  EXPECT_EQ(WriteFileAtomic(dir / "small/arkivo.dat", std::string(256 * 1024, 'r')),
            kErrorDiskFull);
  EXPECT_EQ(dir.readFile("small/arkivo.dat"), "old records");
  EXPECT_EQ(ListNames(dir / "small"), (std::vector<std::string>{"arkivo.dat"}));
}

// A data file that is a link stays one; the file it finally names is replaced, beside
// itself, keeping its permission bits. A dangling link gets its file made.
TEST(WriteFileAtomic, WritesBesideTheTargetOfALink) {
  TempDir dir;
  dir.writeFile("real/data", "old");
  ASSERT_EQ(chmod((dir / "real/data").c_str(), 0640), 0);
  dir.makeDir("links");
  // A relative link counts from the directory it lies in: links/relative leads to real/data. The
  // link "absolute" then takes two steps to the same file.
  ASSERT_EQ(symlink("../real/data", (dir / "links/relative").c_str()), 0);
  ASSERT_EQ(symlink((dir / "links/relative").c_str(), (dir / "absolute").c_str()), 0);
  ASSERT_EQ(symlink("neu", (dir / "real/dangling").c_str()), 0);

  for (const char* link : {"links/relative", "absolute"}) {
    ASSERT_EQ(WriteFileAtomic(dir / link, std::string("via ") + link), 0) << link;
    // Writing over the link itself would turn it into a regular file and leave real/data with its
    // old content.
    EXPECT_TRUE(S_ISLNK(StatOf(dir / link).st_mode)) << link;
    EXPECT_EQ(dir.readFile("real/data"), std::string("via ") + link);
  }
  EXPECT_EQ(StatOf(dir / "real/data").st_mode & 07777, 0640u);
  ASSERT_EQ(WriteFileAtomic(dir / "real/dangling", "new file"), 0);
  // "neu" is resolved beside the link, in real, and not in the working directory of the test.
  EXPECT_EQ(dir.readFile("real/neu"), "new file");
  EXPECT_EQ(ListNames(dir / "real"), (std::vector<std::string>{"dangling", "data", "neu"}));
  EXPECT_EQ(ListNames(dir / "links"), (std::vector<std::string>{"relative"}));
}

TEST(WriteFileAtomic, LinkLoopIsReportedAndNothingWritten) {
  TempDir dir;
  // Each link names the other, so following them never reaches a file; both must still be there,
  // and nothing else.
  ASSERT_EQ(symlink("b", (dir / "a").c_str()), 0);
  ASSERT_EQ(symlink("a", (dir / "b").c_str()), 0);
  EXPECT_EQ(WriteFileAtomic(dir / "a", "x"), 1921);  // the name cannot be resolved
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
