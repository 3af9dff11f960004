// The real program, started headless in a working directory of its own.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fegro/fixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

TEST(FegroProgramTest, EmptiesTheListedDirectoriesAfterTheCountdownAndEndsByItself) {
  TempDir temp;
  // The program reads its list by the bare name fegro.dat, so the file lies in work, the directory
  // the process is started in. A heading comes first, then one path per line, with CRLF endings.
  temp.writeFile("work/fegro.dat",
                 "Verzeichnisse\r\n" + (temp / "first") + "\r\n" + (temp / "second") + "\r\n");
  temp.writeFile("first/a.txt", "a");
  temp.writeFile("first/sub/.hidden", "h");
  temp.writeFile("second/deep/er/b.txt", "b");
  temp.writeFile("outside/kept.txt", "k");
  // Cleaning second must take away the link itself and not go through it; kept.txt in outside
  // shows below whether it did.
  fs::create_directory_symlink(temp / "outside", temp / "second/link");

  QProcess fegro;
  fegro.setWorkingDirectory(QString::fromStdString(temp / "work"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  fegro.setProcessEnvironment(environment);
  fegro.start(QStringLiteral(FEGRO_BINARY), {});
  ASSERT_TRUE(fegro.waitForStarted());
  // Ten ticks of a second, then cleaning and saving.
  const bool ended = fegro.waitForFinished(30000);
  // The kill stands before the assertion because a failing ASSERT leaves the test at once.
  if (!ended) fegro.kill();
  ASSERT_TRUE(ended) << "fegro did not end by itself";
  EXPECT_EQ(fegro.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(fegro.exitCode(), 0) << fegro.readAllStandardError().toStdString();

  for (const char* listed : {"first", "second"}) {
    EXPECT_TRUE(fs::is_directory(temp / listed)) << listed;
    EXPECT_TRUE(fs::is_empty(temp / listed)) << listed;
  }
  EXPECT_EQ(temp.readFile("outside/kept.txt"), "k");
  std::vector<std::string> lines = CrLfLines(temp.readFile("work/fegro.dat"));
  // The saved file holds the heading and 26 rows, although two are filled. ASSERT is used since
  // the lines are indexed next.
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], "Verzeichnisse");
  EXPECT_EQ(lines[1], temp / "first");
  EXPECT_EQ(lines[2], temp / "second");
}

}  // namespace
