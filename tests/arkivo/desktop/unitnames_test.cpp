/*
 * Checks how a name is escaped into the instance part of a systemd unit, against fixed pairs and,
 * where it is installed, systemd's own tool, and how long a unit name may be.
 */
#include "arkivo/desktop/unitnames.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <string>

using namespace desktop;

namespace {

struct Escaped {
  std::string name;
  std::string instance;
};
// A slash becomes a dash, so a real dash has to be escaped as \x2d; a dot is escaped only at the
// start.
const Escaped kNames[] = {
    {"Briefe", "Briefe"},
    {"Meine Daten", "Meine\\x20Daten"},
    {"Grüße & Fotos", "Gr\\xc3\\xbc\\xc3\\x9fe\\x20\\x26\\x20Fotos"},
    {"-a-b", "\\x2da\\x2db"},
    {".versteckt.neu", "\\x2eversteckt.neu"},
    {"/Wurzel/Teil", "-Wurzel-Teil"},
    {"a:b_c'\"\\", "a:b_c\\x27\\x22\\x5c"},
    {"€", "\\xe2\\x82\\xac"},
};

TEST(UnitNames, EscapeAsSystemdEscapeDoes) {
  for (const Escaped& each : kNames) EXPECT_EQ(EscapeInstance(each.name), each.instance);
  EXPECT_EQ(UnitName(kBackupTemplate, "Meine Daten", "timer"),
            "arkivo-sichern@Meine\\x20Daten.timer");

  // The same as systemd's own tool, where it is installed.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("systemd-escape"));
  if (tool.isEmpty()) GTEST_SKIP() << "systemd-escape is not installed (Debian package systemd)";
  for (const Escaped& each : kNames) {
    QProcess process;
    // The "--" keeps a name such as "-a-b" from being read as an option.
    process.start(tool, {QStringLiteral("--"), QString::fromStdString(each.name)});
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.readAllStandardOutput().trimmed().toStdString(), each.instance) << each.name;
  }
}

TEST(UnitNames, LengthThatSystemdTakes) {
  EXPECT_TRUE(FitsUnitName(std::string(255, 'a')));
  EXPECT_FALSE(FitsUnitName(std::string(256, 'a')));
  // Twenty characters of three bytes each make an instance too long for a unit name.
  std::string euros;
  // Each byte takes four characters once escaped: 20 * 3 * 4 = 240, plus 15 for "arkivo-sichern@"
  // and 6 for ".timer" makes 261, over the limit of 255.
  for (int i = 0; i < 20; ++i) euros += "€";
  EXPECT_FALSE(FitsUnitName(UnitName(kBackupTemplate, euros, "timer")));
}

}  // namespace
