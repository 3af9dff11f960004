/*
 * Probes target directories on an ordinary folder, an exFAT stick and a read-only tmpfs and
 * compares the traits found. The tests go through Probe, which opens the directory and hands its
 * descriptor to ProbeTargetRoot. The empty listings afterwards show that nothing the probe made is
 * left. Where a mount cannot be had, the test skips.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "shared/platform/fdguard.h"
#include "shared/platform/targetroot.h"
#include "tests/support/exfatstick.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

TargetTraits Probe(const std::string& root) {
  const FdGuard fd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // An ASSERT would not compile in a function that returns a value, so a failed open is only
  // recorded here.
  EXPECT_GE(fd.get(), 0) << root;
  return ProbeTargetRoot(fd.get());
}

TEST(ProbeTargetRoot, AnOrdinaryFolderKeepsModesAndTellsNamesApartAndLeavesNothing) {
  TempDir dir;
  const TargetTraits traits = Probe(dir.path());
  EXPECT_TRUE(traits.keepsModes);
  EXPECT_EQ(traits.keepsOwners, RunningAsRoot());
  EXPECT_FALSE(traits.foldsNames);
  EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{});
}

TEST(ProbeTargetRoot, AnExfatStickKeepsNeitherModesNorOwnersAndFoldsNames) {
  const ExfatStick stick;
  if (!stick.mounted()) GTEST_SKIP() << stick.failure();
  const TargetTraits traits = Probe(stick.path());
  EXPECT_FALSE(traits.keepsModes);
  EXPECT_FALSE(traits.keepsOwners);
  EXPECT_TRUE(traits.foldsNames);
  EXPECT_EQ(ListNames(stick.path()), std::vector<std::string>{});
}

// Where nothing can be made, the probe tells nothing: modes are taken for kept, so that
// the copies try and report.
TEST(ProbeTargetRoot, ARootWhereNothingCanBeMadeGivesTheDefaults) {
  TempDir dir;
  TmpfsMount readOnly(dir / "ro", "1m");
  if (!readOnly.mounted()) GTEST_SKIP() << readOnly.failure();
  // A remount ignores source and type, hence the null pointers; it only turns the mounted tmpfs
  // read-only.
  ASSERT_EQ(mount(nullptr, (dir / "ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const TargetTraits traits = Probe(dir / "ro");
  EXPECT_TRUE(traits.keepsModes);
  EXPECT_FALSE(traits.foldsNames);
}

}  // namespace
