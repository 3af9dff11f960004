/*
 * Checks where a program keeps its data folder and its ini file. One test passes hand-built facts
 * to the decision, so none of its paths has to exist; others gather the facts from the running
 * process, its environment and the user's account, and the last takes the finished answer for the
 * test program. Facts flow one way, from CurrentDataLocationFacts into DecideDataLocation, and the
 * test with the child process runs that whole path as another user.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shared/platform/datalocation.h"
#include "shared/platform/process.h"
#include "tests/support/childprocess.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

// One row of the decision table: facts go in, the two paths of expected are compared one by one,
// and what names the row when a comparison fails.
struct LocationCase {
  const char* what;
  DataLocationFacts facts;
  DataLocation expected;
};

// The defaults describe a user with an absolute home and no XDG variables, an empty string
// standing for unset, so a row spells out only what differs from that.
DataLocationFacts Facts(const std::string& programFile, bool writable,
                        const std::string& home = "/home/anna", const std::string& xdgDataHome = "",
                        const std::string& xdgConfigHome = "") {
  // Filled by position: the order must match the fields of DataLocationFacts, and swapping two of
  // the strings would still compile.
  return {programFile, writable, home, xdgDataHome, xdgConfigHome};
}

// The answer for the default home of Facts, shared by the rows that fall back to it. The row with
// an unknown program file expects it too, so the name arkivo in these paths cannot depend on the
// program file.
const DataLocation kAnnasFolders{"/home/anna/.local/share/arkivo/AKDaten/",
                                 "/home/anna/.config/arkivo/arkivo.ini"};

TEST(DecideDataLocation, FollowsTheProgramFolderAndTheEnvironment) {
  const std::vector<LocationCase> cases = {
      {"own writable folder",
       Facts("/home/anna/arkivo/build/arkivo", true),
       {"/home/anna/arkivo/build/AKDaten/", "/home/anna/arkivo/build/arkivo.ini"}},
      {"own folder, program file with an extension",
       Facts("/home/anna/Programme/arkivo.bin", true),
       {"/home/anna/Programme/AKDaten/", "/home/anna/Programme/arkivo.ini"}},
      {"own folder, renamed program",
       Facts("/srv/kopie/arkivo2", true),
       {"/srv/kopie/AKDaten/", "/srv/kopie/arkivo2.ini"}},
      {"/usr/bin, writable as root",
       Facts("/usr/bin/arkivo", true, "/root"),
       {"/root/.local/share/arkivo/AKDaten/", "/root/.config/arkivo/arkivo.ini"}},
      {"/usr/bin, not writable", Facts("/usr/bin/arkivo", false), kAnnasFolders},
      {"/usr/local/bin, writable", Facts("/usr/local/bin/arkivo", true), kAnnasFolders},
      {"/bin, writable", Facts("/bin/arkivo", true), kAnnasFolders},
      {"a folder below a system folder is a folder of its own",
       Facts("/usr/bin/arkivo-kopie/arkivo", true),
       {"/usr/bin/arkivo-kopie/AKDaten/", "/usr/bin/arkivo-kopie/arkivo.ini"}},
      {"own folder, not writable", Facts("/opt/arkivo/arkivo", false), kAnnasFolders},
      {"XDG variables set",
       Facts("/usr/bin/arkivo", false, "/home/anna", "/daten/share", "/daten/conf"),
       {"/daten/share/arkivo/AKDaten/", "/daten/conf/arkivo/arkivo.ini"}},
      {"XDG variables ending with slashes",
       Facts("/usr/bin/arkivo", false, "/home/anna", "/daten/share//", "/daten/conf/"),
       {"/daten/share/arkivo/AKDaten/", "/daten/conf/arkivo/arkivo.ini"}},
      {"home ending with a slash", Facts("/usr/bin/arkivo", false, "/home/anna/"), kAnnasFolders},
      {"relative XDG variables count as unset",
       Facts("/usr/bin/arkivo", false, "/home/anna", "share", "./conf"), kAnnasFolders},
      {"only one XDG variable set",
       Facts("/usr/bin/arkivo", false, "/home/anna", "", "/daten/conf"),
       {"/home/anna/.local/share/arkivo/AKDaten/", "/daten/conf/arkivo/arkivo.ini"}},
      {"no home, both XDG variables set",
       Facts("/usr/bin/arkivo", false, "", "/daten/share", "/daten/conf"),
       {"/daten/share/arkivo/AKDaten/", "/daten/conf/arkivo/arkivo.ini"}},
      {"no home and no XDG variables: beside the program",
       Facts("/usr/bin/arkivo", false, ""),
       {"/usr/bin/AKDaten/", "/usr/bin/arkivo.ini"}},
      {"relative home, one XDG variable: beside the program",
       Facts("/usr/bin/arkivo", false, "anna", "/daten/share"),
       {"/usr/bin/AKDaten/", "/usr/bin/arkivo.ini"}},
      {"program file unknown", Facts("", false), kAnnasFolders},
  };
  for (const LocationCase& c : cases) {
    const DataLocation location = DecideDataLocation(c.facts);
    // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
    EXPECT_EQ(location.dataDir, c.expected.dataDir) << c.what;
    EXPECT_EQ(location.settingsFile, c.expected.settingsFile) << c.what;
  }
}

// Reads the home from the account of the real user id, independent of HOME, as the reference for
// the fallback. An id without an account gives an empty string.
std::string AccountHome() {
  const passwd* account = getpwuid(getuid());
  return account ? account->pw_dir : "";
}

TEST(CurrentDataLocationFacts, TakesTheProgramAndTheEnvironment) {
  ScopedEnvironment environment;
  environment.set("HOME", "/home/anna");
  environment.set("XDG_DATA_HOME", "/daten/share");
  environment.set("XDG_CONFIG_HOME", "/daten/conf");
  DataLocationFacts facts = CurrentDataLocationFacts();
  EXPECT_EQ(facts.programFile, ProgramFilePath());
  EXPECT_TRUE(facts.programDirWritable);  // the build folder of the tests
  EXPECT_EQ(facts.home, "/home/anna");
  EXPECT_EQ(facts.xdgDataHome, "/daten/share");
  EXPECT_EQ(facts.xdgConfigHome, "/daten/conf");

  // A null and an empty value must both arrive as an empty string, the form in which the decision
  // table writes an unset variable.
  environment.set("XDG_DATA_HOME", nullptr);
  environment.set("XDG_CONFIG_HOME", "");
  facts = CurrentDataLocationFacts();
  EXPECT_EQ(facts.xdgDataHome, "");
  EXPECT_EQ(facts.xdgConfigHome, "");
}

TEST(CurrentDataLocationFacts, HomeComesFromTheAccountWhenHomeIsUnsetEmptyOrRelative) {
  const std::string accountHome = AccountHome();
  // Stops here without an account home, since the comparisons below would then have no meaningful
  // value to expect.
  ASSERT_FALSE(accountHome.empty());
  ScopedEnvironment environment;
  // The cast is needed because a bare nullptr has a type of its own, and the list could then not
  // be deduced as one of const char*.
  for (const char* home : {static_cast<const char*>(nullptr), "", "relativ/anna"}) {
    environment.set("HOME", home);
    EXPECT_EQ(CurrentDataLocationFacts().home, accountHome) << (home ? home : "unset");
    EXPECT_EQ(HomeFolder(), accountHome) << (home ? home : "unset");
  }
  // An absolute HOME wins over the account, the counterpart to the three values above.
  environment.set("HOME", "/srv/anna");
  EXPECT_EQ(HomeFolder(), "/srv/anna");
}

// A user who may not write into the program's folder (the build folder belongs to root)
// gets the folders below the home given in HOME.
TEST(CurrentDataLocationFacts, AFolderTheUserMayNotWriteSendsTheDataHome) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run a child as another user";
  TempDir dir;
  // The folder was made by root, so it is opened to all users before the child takes it as its
  // home. chmod sets the mode regardless of the umask.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);

  // The child's findings come back as text, one per line, and are compared in the parent. Its
  // environment changes stay in its own process.
  const std::string result = RunAsOrdinaryUser([&] {
    setenv("HOME", dir.path().c_str(), 1);
    // Inherited absolute XDG values would take precedence over the home and change the expected
    // paths.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    const DataLocationFacts facts = CurrentDataLocationFacts();
    const DataLocation location = DecideDataLocation(facts);
    // to_string turns the bool into an int, so a folder that is not writable reads as 0.
    return std::to_string(facts.programDirWritable) + "\n" + location.dataDir + "\n" +
           location.settingsFile + "\n";
  });
  EXPECT_EQ(result, "0\n" + dir.path() + "/.local/share/arkivo/AKDaten/\n" + dir.path() +
                        "/.config/arkivo/arkivo.ini\n");
}

TEST(ProgramDataLocation, TheTestProgramKeepsItsDataBesideItself) {
  const std::string program = ProgramFilePath();
  // The + 1 keeps the slash: /build/tests gives /build/.
  const std::string folder = program.substr(0, program.rfind('/') + 1);
  EXPECT_EQ(ProgramDataLocation().dataDir, folder + "AKDaten/");
  // Appending .ini is right only while the test program's name has no extension, because the
  // decision table expects an extension to be replaced.
  EXPECT_EQ(ProgramDataLocation().settingsFile, program + ".ini");
}

}  // namespace
