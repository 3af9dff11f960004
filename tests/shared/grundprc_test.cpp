/*
 * Checks the path rules, the names derived from the running program, the opening of text files and
 * the copying of one file. The path rules are pure string functions and are run through tables of
 * input and result. The opening tests queue launcher results, call the function and compare the
 * recorded starts and message boxes, so the order of the fallbacks is part of what is tested. The
 * copy tests work on real files in a temporary directory and also look at the global
 * ErrorFileName, which has to be empty before each of them.
 */
#include "shared/grundprc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/errorbox.h"
#include "tests/support/childprocess.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct PathCase {
  std::string path;
  std::string result;
};

// Takes a plain function pointer, so a rule must have exactly the form string from const string&.
// The input is printed in quotes on a failure, which keeps an empty path visible.
void ExpectRule(std::string (*rule)(const std::string&), const std::vector<PathCase>& cases) {
  for (const PathCase& c : cases) EXPECT_EQ(rule(c.path), c.result) << '"' << c.path << '"';
}

}  // namespace

TEST(PathRules, PathPartAndNamePartSplitAtTheLastSlash) {
  // The slash stays with the path part, so for the same input PathPart plus NamePart gives the
  // input again: "/a/b.txt" splits into "/a/" and "b.txt". Without a slash the path part is empty
  // and the name part is the whole text.
  ExpectRule(PathPart, {{"/a/b.txt", "/a/"},
                        {"b.txt", ""},
                        {"", ""},
                        {"/", "/"},
                        {"/a/", "/a/"},
                        {"C:b.txt", ""},  // a colon is part of the name
                        {"//server/share/x", "//server/share/"}});
  ExpectRule(NamePart, {{"/a/b.txt", "b.txt"},
                        {"/a/", ""},
                        {"b.txt", "b.txt"},
                        {"C:", "C:"},
                        {"/a/C:b.txt", "C:b.txt"},
                        {"", ""}});
}

TEST(PathRules, ChangeExtensionReplacesTheExtensionOfTheName) {
  // The new extension is passed without its dot. Only the last dot after the last slash is
  // replaced: "b.tar.gz" becomes "b.tar.ini", while the dot in "/dir.d/file" belongs to a
  // directory and ".ini" is appended. A leading dot counts too, so ".profile" becomes just ".ini".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x.txt", "x.ini"},
      {"x", "x.ini"},
      {"/dir.d/file", "/dir.d/file.ini"},
      {"/a/b.tar.gz", "/a/b.tar.ini"},
      {"/a/arkivo", "/a/arkivo.ini"},
      {".profile", ".ini"},
      {"name.", "name.ini"},
  };
  for (const auto& [name, result] : cases) EXPECT_EQ(ChangeExtension(name, "ini"), result) << name;
}

TEST(PathRules, AddAndRemoveTheTrailingSlash) {
  // An empty path stays empty; a slash added to it would turn "no directory" into the root.
  ExpectRule(AddBackslash, {{"/a", "/a/"}, {"/a/", "/a/"}, {"", ""}, {"/", "/"}});
  // One slash is taken away per call, so "/a//" keeps one. The root itself becomes empty, and
  // AddBackslash does not bring it back.
  ExpectRule(RemoveBackslash, {{"/a/", "/a"}, {"/a//", "/a/"}, {"/a", "/a"}, {"", ""}, {"/", ""}});
}

TEST(PathRules, CutLastLevelAndLastLevel) {
  // The cut is at the last slash, which goes too. A trailing slash therefore costs no level:
  // "/a/b/" gives "/a/b", and a second call is needed to reach "/a".
  ExpectRule(CutLastLevel, {{"/a/b", "/a"},
                            {"/a/b/", "/a/b"},
                            {"/", ""},
                            {"abc", ""},
                            {"", ""},
                            {"//server/share/dir", "//server/share"}});
  // The counterpart of CutLastLevel: it returns what follows the last slash, or the whole text
  // when there is none.
  ExpectRule(LastLevel, {{"/a/b", "b"},
                         {"/a/b/", ""},
                         {"/", ""},
                         {"/name", "name"},  // the root stands where a drive stood
                         {"abc", "abc"},
                         {"", ""},
                         {"//server/share/dir", "dir"}});
}

TEST(PathRules, UpperExtensionIsTheUpperCaseTextAfterTheLastInnerDot) {
  // A dot in the last position does not start an extension, but it is kept as text: in "a.b." the
  // dot before the b counts and the result is "B.". A slash after the dot ends the search with
  // nothing, as in "/a/bild.jpg/". Letters beyond ASCII are raised as well.
  ExpectRule(UpperExtension, {{"brief.txt", "TXT"},
                              {"/home/a/archiv.tar.gz", "GZ"},
                              {".profile", "PROFILE"},
                              {"name.", ""},
                              {"a.b.", "B."},
                              {"/dir.d/file", ""},
                              {"/a/bild.jpg/", ""},
                              {"straße.äöé", "ÄÖÉ"},
                              {"https://www.example.com", "COM"},
                              {"", ""},
                              {".", ""}});
}

TEST(PathRules, UpperExtensionKeepsAtMost255Characters) {
  std::string extension;
  std::string upper;
  // The limit counts characters, not bytes: "ä" takes two bytes in UTF-8, so the 255 expected
  // characters are 510 bytes. A cut by bytes would keep too few letters.
  for (int i = 0; i < 300; ++i) {
    extension += "ä";
    if (i < 255) upper += "Ä";
  }
  EXPECT_EQ(UpperExtension("/a/name." + extension), upper);
}

TEST(ProgramFiles, NamesAreTakenFromTheRunningProgram) {
  // On Linux this link names the binary of the running process, so the expected names do not
  // depend on the working directory or on how the test was started.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramDir(), program.parent_path().string() + "/");
  EXPECT_EQ(ProgramFileName(), program.filename().string());
  EXPECT_EQ(IniFileName(),
            program.parent_path().string() + "/" + program.filename().string() + ".ini");
}

// Opening text files: which program is asked, in which order, and the message.
class OpenTextFileTest : public ::testing::Test {
 protected:
  // These three build the expected starts. The desktop gets the file itself as the program with no
  // parameters; the editor and the word processor get the file as their parameter.
  RecordedStart Shell(const std::string& path) { return {path, "", "", 5}; }
  RecordedStart Editor(const std::string& path) { return {"notepad.exe", path, "", 5}; }
  RecordedStart WordProcessor(const std::string& path) { return {"wordpad.exe", path, "", 5}; }

  TempDir dir;
  // Neither recorder is handed to the functions under test. As members they are built anew for
  // each test, so no box or start is carried over from another one.
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
};

TEST_F(OpenTextFileTest, FilesTheDesktopCouldRunGoToTheEditorOnly) {
  dir.writeFile("start.bat", "echo\r\n");
  dir.writeFile("setup.sh", "#!/bin/sh\n");
  dir.writeFile("app.desktop", "[Desktop Entry]\n");
  dir.writeFile("run-me", "#!/bin/sh\n");
  dir.writeFile("notes.txt", "x");
  fs::permissions(dir / "run-me", fs::perms::owner_exec, fs::perm_options::add);
  // The execute bit for others alone is enough to keep a file from the desktop, even with a .txt
  // name; "run-me" above has the owner's bit and no extension.
  fs::permissions(dir / "notes.txt", fs::perms::others_exec, fs::perm_options::add);
  for (const char* name :
       {"start.bat", "START.BAT", "setup.sh", "app.desktop", "run-me", "notes.txt"}) {
    launcher.starts.clear();
    // For an ordinary file a 2 from the desktop would lead on to the editor; here it causes
    // neither a second start nor a message.
    launcher.results = {2};  // the editor's result is not looked at
    OpenTextFile(dir / name);
    EXPECT_EQ(launcher.starts, std::vector<RecordedStart>{Editor(dir / name)}) << name;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(OpenTextFileTest, RichTextGoesToTheWordProcessor) {
  dir.writeFile("brief.Rtf", "{\\rtf1}");
  // Even a failing result from the word processor leads to no second program and no message.
  launcher.results = {31};
  OpenTextFile(dir / "brief.Rtf");
  EXPECT_EQ(launcher.starts, std::vector<RecordedStart>{WordProcessor(dir / "brief.Rtf")});
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(OpenTextFileTest, OtherFilesGoToTheDesktopThenToTheEditor) {
  dir.writeFile("bericht.log", "x");
  dir.makeDir("ordner");  // a directory's execute bits do not make it runnable
  const std::string log = dir / "bericht.log";
  struct Case {
    std::string path;
    std::deque<int> results;
    std::vector<RecordedStart> starts;
  };
  // The border lies between 32 and 33: 33 and above count as opened, 32 and below send the file on
  // to the editor. With {32, 42} the desktop fails, the editor succeeds and two starts are
  // recorded. The web address goes to the desktop although it ends in ".sh", unlike the local
  // setup.sh.
  const std::vector<Case> cases = {
      {log, {42}, {Shell(log)}},
      {log, {33}, {Shell(log)}},
      {log, {32, 42}, {Shell(log), Editor(log)}},
      {log, {31, 42}, {Shell(log), Editor(log)}},
      {log, {2, 33}, {Shell(log), Editor(log)}},
      {dir / "ordner", {42}, {Shell(dir / "ordner")}},
      {"https://example.com/install.sh", {42}, {Shell("https://example.com/install.sh")}},
  };
  for (const Case& c : cases) {
    launcher.starts.clear();
    launcher.results = c.results;
    OpenTextFile(c.path);
    EXPECT_EQ(launcher.starts, c.starts) << c.path;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(OpenTextFileTest, WhenNeitherTheDesktopNorTheEditorCanOpenItTheUserIsTold) {
  launcher.results = {31, 31};
  OpenTextFile("/nirgends/bericht.txt");
  const std::vector<RecordedStart> starts = {Shell("/nirgends/bericht.txt"),
                                             Editor("/nirgends/bericht.txt")};
  EXPECT_EQ(launcher.starts, starts);
  const std::vector<RecordedBox> expected = {
      {RecordedBox::Information, "\r/nirgends/bericht.txt\rkonnte nicht geöffnet werden!", true}};
  EXPECT_EQ(boxes.boxes, expected);
}

// The editor first; the file's own program only when no editor is installed (31). When
// nothing opened the file the user is told, as by OpenTextFile.
TEST_F(OpenTextFileTest, InTheEditorFallsBackToTheFilesProgramOnlyWithoutAnEditor) {
  const std::string log = "/daten/Daten.log";
  // The message and its presentation are the same for each case that tells the user, so one
  // expected box serves the whole table.
  const RecordedBox notOpened{RecordedBox::Information,
                              ApplyLineBreakRule(log + "\rkonnte nicht geöffnet werden!"), true};
  struct Case {
    std::deque<int> results;
    std::vector<RecordedStart> starts;
    bool told;
  };
  // Only 31 leads on to the file's own program. Results 2 and 32 are failures as well, but they
  // end the attempt after one start and the user is told.
  const std::vector<Case> cases = {
      {{42}, {Editor(log)}, false},
      {{2}, {Editor(log)}, true},
      {{32}, {Editor(log)}, true},
      {{31, 42}, {Editor(log), Shell(log)}, false},
      {{31, 31}, {Editor(log), Shell(log)}, true},
      {{31, 2}, {Editor(log), Shell(log)}, true},
  };
  for (const Case& c : cases) {
    launcher.starts.clear();
    launcher.results = c.results;
    // The presenter collects boxes across calls; without this a case that expects none would still
    // see the message of an earlier case.
    boxes.boxes.clear();
    OpenInTextEditor(log);
    EXPECT_EQ(launcher.starts, c.starts) << c.results.front();
    EXPECT_EQ(boxes.boxes,
              c.told ? std::vector<RecordedBox>{notOpened} : std::vector<RecordedBox>{})
        << c.results.front() << " " << c.results.back();
  }
}

// Copying one file into its target directory.
class CopyOneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ErrorFileName is a global that outlives the fixture. It is cleared before and after each
    // test, so that an expected empty name cannot fail because of an earlier copy.
    ErrorFileName.clear();
    dir.writeFile("quelle/brief.txt", "neu");
  }
  void TearDown() override { ErrorFileName.clear(); }

  std::string Source() const { return dir / "quelle/brief.txt"; }
  void MakeReadOnly(const std::string& path) const {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  TempDir dir;
};

TEST_F(CopyOneFileTest, CopiesContentModeAndModificationTime) {
  // A time 400 days back cannot be mistaken for the moment of copying, and the odd nanoseconds
  // show a copy that keeps whole seconds only.
  const auto mtime = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400) +
                     std::chrono::nanoseconds(123456789);
  fs::permissions(Source(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::last_write_time(Source(), mtime);

  // The third argument allows an existing target to be replaced (false gives 80 in a later test),
  // the fourth allows this for a read-only one (false gives 19).
  EXPECT_EQ(CopyOneFile(Source(), dir / "ziel/brief.txt", true, true, dir.path()).code, 0);
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "neu");
  EXPECT_EQ(fs::status(dir / "ziel/brief.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::last_write_time(dir / "ziel/brief.txt"), mtime);
  EXPECT_EQ(ErrorFileName, "");
}

TEST_F(CopyOneFileTest, CreatesEveryMissingLevelOfTheTargetDirectory) {
  EXPECT_EQ(CopyOneFile(Source(), dir / "a/b/c/brief.txt", true, true, dir.path()).code, 0);
  EXPECT_EQ(dir.readFile("a/b/c/brief.txt"), "neu");
}

TEST_F(CopyOneFileTest, ATargetEndingInASlashKeepsTheSourceName) {
  dir.makeDir("ziel");
  EXPECT_EQ(CopyOneFile(Source(), dir / "ziel/", true, true, dir.path()).code, 0);
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "neu");
}

TEST_F(CopyOneFileTest, ATargetWithoutDirectoryIsCopiedBesideTheWorkingDirectory) {
  const fs::path previous = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before the results are
  // checked and before the temporary directory goes away.
  fs::current_path(dir.path());
  const int32_t result = CopyOneFile(Source(), "kopie.txt", true, true, "").code;
  fs::current_path(previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir.readFile("kopie.txt"), "neu");
}

TEST_F(CopyOneFileTest, AFileWhereTheTargetDirectoryShouldBeGives267) {
  // "ziel" is a plain file here, so the level "unter" cannot be made below it. The file must
  // survive with its content.
  dir.writeFile("ziel", "im Weg");
  EXPECT_EQ(CopyOneFile(Source(), dir / "ziel/unter/brief.txt", true, true, dir / "ziel").code,
            267);
  EXPECT_EQ(dir.readFile("ziel"), "im Weg");
  EXPECT_EQ(ErrorFileName, "");  // set only after the directory exists
}

// The missing file is the source, which the error texts then name.
TEST_F(CopyOneFileTest, AMissingSourceGives2AndIsNamedAndTheTargetStaysIntact) {
  dir.writeFile("ziel/brief.txt", "alt");
  const platform::CopyResult result =
      CopyOneFile(dir / "quelle/fehlt.txt", dir / "ziel/brief.txt", true, true, dir.path());
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.side, platform::CopySide::kSource);
  // The name is stored with one blank after it, so comparisons have to include the blank.
  EXPECT_EQ(ErrorFileName, dir / "quelle/fehlt.txt" + " ");
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "alt");
}

// The error texts name the file that failed: here the source.
TEST_F(CopyOneFileTest, AnUnreadableSourceIsNamedAndLeavesTheOldTargetIntact) {
  dir.writeFile("ziel/brief.txt", "alt");
  fs::permissions(Source(), fs::perms::none);
  // The ordinary user may enter the fixture and write in the target directory: only
  // the source stands in the way.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "ziel").c_str(), 0777), 0);
  // Permission bits do not hold root back, so the copy runs as an ordinary user. The code and
  // ErrorFileName come back joined in one string, because the name has to be read where the copy
  // ran.
  const std::string result = RunAsOrdinaryUser([&] {
    const int32_t code = CopyOneFile(Source(), dir / "ziel/brief.txt", true, true, dir.path()).code;
    return std::to_string(code) + " " + ErrorFileName;
  });
  EXPECT_EQ(result, "5 " + Source() + " ");
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "alt");
  EXPECT_EQ(ListNames(dir / "ziel"), std::vector<std::string>{"brief.txt"});  // no temporary
}

TEST_F(CopyOneFileTest, AReadOnlyTargetIsReplacedOnlyWhenItMayBeCleared) {
  dir.writeFile("ziel/brief.txt", "alt");
  MakeReadOnly(dir / "ziel/brief.txt");

  // Overwriting is allowed here, yet the read-only target still blocks the copy, and this time the
  // target is the file that is named.
  EXPECT_EQ(CopyOneFile(Source(), dir / "ziel/brief.txt", true, false, dir.path()).code, 19);
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "alt");
  EXPECT_EQ(ErrorFileName, dir / "ziel/brief.txt" + " ");

  EXPECT_EQ(CopyOneFile(Source(), dir / "ziel/brief.txt", true, true, dir.path()).code, 0);
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "neu");
  // The refused copy above had left the target's name here, so this also shows that a successful
  // copy empties it.
  EXPECT_EQ(ErrorFileName, "");
}

TEST_F(CopyOneFileTest, WithoutOverwriteAnExistingTargetGives80) {
  dir.writeFile("ziel/brief.txt", "alt");
  EXPECT_EQ(CopyOneFile(Source(), dir / "ziel/brief.txt", false, true, dir.path()).code, 80);
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "alt");
  EXPECT_EQ(ErrorFileName, dir / "ziel/brief.txt" + " ");
}
