/*
 * Checks the decision of what to launch, without launching anything. PlanStart and PlanExplore
 * take a request in Windows terms and a function that looks up installed programs, and return a
 * plan: detach a program, wait for one, or refuse with a number. Passing in the lookup makes the
 * tests independent of the machine they run on. XdgOpenResult covers the step after a waited-for
 * run and turns its exit code into the same kind of number.
 */
#include "shared/widgets/desktoplauncher.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrl>
#include <filesystem>
#include <vector>

#include "tests/support/tempdir.h"

using namespace widgets;

namespace fs = std::filesystem;

namespace {

// A desktop on which exactly the given programs are installed, under /usr/bin.
ProgramFinder Installed(const std::vector<const char*>& programs) {
  QSet<QString> names;
  for (const char* program : programs) names.insert(QString::fromLatin1(program));
  // Captures the set by value, because the finder outlives this function. An empty string means
  // "not installed".
  return [names](const QString& name) {
    return names.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
  };
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

QStringList List(const std::vector<const char*>& texts) {
  QStringList list;
  for (const char* text : texts) list << QString::fromUtf8(text);
  return list;
}

}  // namespace

TEST(DesktopLauncherPlan, NotepadIsTheFirstInstalledTextEditor) {
  // The blank in the path shows that it is passed on as a single argument.
  const std::string log = "/home/anna/AKDaten/Mein Backup.log";
  struct Case {
    std::vector<const char*> installed;
    const char* program;
  };
  const Case cases[] = {
      {{"gedit", "kate", "gnome-text-editor"}, "/usr/bin/gnome-text-editor"},
      {{"kate", "mousepad"}, "/usr/bin/kate"},
      {{"featherpad", "xdg-open"}, "/usr/bin/featherpad"},
  };
  // The order of the installed list does not matter: "gedit" is named first, but the launcher's
  // own ranking prefers "gnome-text-editor".
  for (const Case& c : cases) {
    const LaunchPlan plan = PlanStart("notepad.exe", log, "", Installed(c.installed));
    EXPECT_EQ(plan.kind, LaunchPlan::Detach);
    EXPECT_EQ(plan.program, QString::fromLatin1(c.program));
    EXPECT_EQ(plan.arguments, QStringList{Q(log)});
  }
}

TEST(DesktopLauncherPlan, TheParameterTextIsOneArgumentAndNeverAShellCommand) {
  const std::string parameters = "/tmp/a b; rm -rf ~ $(reboot) \"x\".txt";
  const LaunchPlan plan = PlanStart("notepad.exe", parameters, "/tmp", Installed({"gedit"}));
  EXPECT_EQ(plan.program, QStringLiteral("/usr/bin/gedit"));
  // Blanks, quotes and shell characters arrive unchanged in one list element, so nothing in the
  // text is split or expanded.
  EXPECT_EQ(plan.arguments, QStringList{Q(parameters)});
  EXPECT_EQ(plan.directory, QStringLiteral("/tmp"));
  // An empty parameter text gives no argument at all, not an empty one that the editor would take
  // for a file name.
  EXPECT_TRUE(PlanStart("notepad.exe", "", "", Installed({"gedit"})).arguments.isEmpty());
}

TEST(DesktopLauncherPlan, WordpadIsAWordProcessor) {
  struct Case {
    std::vector<const char*> installed;
    std::vector<const char*> command;
  };
  const Case cases[] = {
      {{"abiword", "lowriter", "libreoffice"}, {"/usr/bin/lowriter", "/a/b.rtf"}},
      {{"abiword", "libreoffice"}, {"/usr/bin/libreoffice", "--writer", "/a/b.rtf"}},
      {{"abiword", "gedit"}, {"/usr/bin/abiword", "/a/b.rtf"}},
  };
  // "lowriter" ranks before "libreoffice", and that before "abiword". The general "libreoffice"
  // command additionally needs "--writer" to start as a word processor.
  for (const Case& c : cases) {
    const LaunchPlan plan = PlanStart("wordpad.exe", "/a/b.rtf", "", Installed(c.installed));
    EXPECT_EQ(plan.kind, LaunchPlan::Detach);
    EXPECT_EQ(QStringList{plan.program} + plan.arguments, List(c.command));
  }
}

TEST(DesktopLauncherPlan, WithoutAnEditorOrWordProcessorTheResultIs31) {
  for (const char* program : {"notepad.exe", "wordpad.exe", "NOTEPAD.EXE"}) {
    // Neither xdg-open nor vim is accepted as a substitute. The upper-case name must be recognised
    // too, otherwise it would be taken for a missing file and give 2.
    const LaunchPlan plan = PlanStart(program, "/a/b.txt", "", Installed({"xdg-open", "vim"}));
    EXPECT_EQ(plan.kind, LaunchPlan::Refuse) << program;
    EXPECT_EQ(plan.refusal, 31) << program;
  }
}

TEST(DesktopLauncherPlan, FilesFoldersAndAddressesGoToXdgOpen) {
  TempDir dir;
  dir.writeFile("bericht.log", "x");
  dir.makeDir("ordner");
  struct Case {
    std::string file;
    std::string directory;
  };
  const Case cases[] = {
      {dir / "bericht.log", ""},         {dir / "ordner", ""},
      {"bericht.log", dir.path()},  // relative to the working directory
      {"https://example.com/hilfe", ""}, {"mailto:anna@example.com", ""},
  };
  for (const Case& c : cases) {
    // The parameter text is dropped here. A relative name is looked up in the given directory but
    // passed on as it was written, so the plan must carry that directory as well. Web and mail
    // addresses are not looked up as files.
    const LaunchPlan plan = PlanStart(c.file, "ignored", c.directory, Installed({"xdg-open"}));
    // Only a program that is waited for has an exit code that XdgOpenResult can translate.
    EXPECT_EQ(plan.kind, LaunchPlan::Wait) << c.file;
    EXPECT_EQ(plan.program, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(plan.arguments, QStringList{Q(c.file)});
    EXPECT_EQ(plan.directory, Q(c.directory));
  }
}

TEST(DesktopLauncherPlan, AMissingFileGives2WithoutLookingForAProgram) {
  TempDir dir;
  bool looked = false;
  const ProgramFinder finder = [&looked](const QString&) {
    looked = true;
    return QStringLiteral("/usr/bin/xdg-open");
  };
  // The empty name is refused as well, although the directory it would be relative to exists.
  for (const std::string& file : {dir / "fehlt.txt", std::string("fehlt.txt"), std::string()}) {
    const LaunchPlan plan = PlanStart(file, "", dir.path(), finder);
    EXPECT_EQ(plan.kind, LaunchPlan::Refuse) << file;
    EXPECT_EQ(plan.refusal, 2) << file;
  }
  // The file is checked first, so a missing file gives 2 whether or not xdg-open is installed.
  EXPECT_FALSE(looked);
}

TEST(DesktopLauncherPlan, WithoutXdgOpenTheResultIs31) {
  TempDir dir;
  dir.writeFile("a.pdf", "x");
  const LaunchPlan plan = PlanStart(dir / "a.pdf", "", "", Installed({"gedit"}));
  EXPECT_EQ(plan.kind, LaunchPlan::Refuse);
  // The file exists here, so the refusal is about the program: 31 and not 2.
  EXPECT_EQ(plan.refusal, 31);
}

TEST(DesktopLauncherPlan, ShowingAFolderOpensOnlyAnExistingFolderAsAFileUrl) {
  TempDir dir;
  dir.makeDir("Mein Ordner");
  // The lone byte E9 is not valid UTF-8. A detour through QString would replace it, and the URL
  // would then name a folder that does not exist.
  dir.makeDir("caf\xE9");
  dir.writeFile("start.desktop", "[Desktop Entry]");
  fs::create_directory_symlink(dir / "Mein Ordner", dir / "verweis");
  // The slash is exempt from the encoding, so the path separators stay readable in the expected
  // URL.
  const std::string url = "file://" + QUrl::toPercentEncoding(Q(dir.path()), "/").toStdString();
  struct Case {
    std::string folder;
    std::string argument;  // "" when refused
  } cases[] = {
      {dir / "Mein Ordner", url + "/Mein%20Ordner"},
      {dir / "caf\xE9", url + "/caf%E9"},  // the bytes of a name that is not UTF-8
      {dir / "verweis", url + "/verweis"},
      {dir / "start.desktop", ""},
      {dir / "fehlt", ""},
      {"https://example.com", ""},
      {"Mein Ordner", ""},  // relative
      {"", ""},
      {"-h", ""},
  };
  for (const Case& c : cases) {
    const LaunchPlan plan = PlanExplore(c.folder, Installed({"xdg-open"}));
    if (c.argument.empty()) {
      EXPECT_EQ(plan.kind, LaunchPlan::Refuse) << c.folder;
      // A refused plan has no program or arguments to compare.
      continue;
    }
    EXPECT_EQ(plan.kind, LaunchPlan::Detach) << c.folder;
    EXPECT_EQ(plan.program, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(plan.arguments, QStringList{Q(c.argument)});
  }
  // An existing folder is refused too when xdg-open is not installed.
  EXPECT_EQ(PlanExplore(dir.path(), Installed({"gedit"})).kind, LaunchPlan::Refuse);
}

TEST(DesktopLauncherPlan, XdgOpenExitCodesBecomeLauncherResults) {
  // Follows the Windows ShellExecute convention, in which results above 32 mean success.
  EXPECT_GT(XdgOpenResult(QProcess::NormalExit, 0), 32);
  EXPECT_EQ(XdgOpenResult(QProcess::NormalExit, 2), 2);
  EXPECT_EQ(XdgOpenResult(QProcess::NormalExit, 3), 31);
  EXPECT_EQ(XdgOpenResult(QProcess::NormalExit, 4), 31);
  EXPECT_EQ(XdgOpenResult(QProcess::NormalExit, 1), 31);
  // The exit status is judged before the code: a crash with code 0 is still a failure. Of the
  // failing codes tried here, only 2 keeps its own number.
  EXPECT_EQ(XdgOpenResult(QProcess::CrashExit, 0), 31);
}
