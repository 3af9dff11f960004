#include <gtest/gtest.h>

#include <cstdint>

#include "arkivo/engine/backuprun.h"
#include "shared/datevalue.h"
#include "shared/platform/filetime.h"
#include "tests/support/environment.h"

using namespace engine;
using namespace platform;
using namespace shared;

namespace {

struct ExclusionCase {
  const char* name;
  const char* extensions;
  const char* files;
  bool passes;
};

class PassesExclusionsTest : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P(PassesExclusionsTest, SubstringTestsOfExtensionAndName) {
  const ExclusionCase& c = GetParam();
  EXPECT_EQ(PassesExclusions(c.name, c.extensions, c.files), c.passes)
      << c.name << " against \"" << c.extensions << "\" / \"" << c.files << "\"";
}

constexpr const char* kBak = "*.BAK\r\n";
constexpr const char* kPatterns = "*.BAK\r\n*.~PA\r\n";
constexpr const char* kSecret = "/HOME/ANNA/DATEN/GEHEIM.DOC\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, PassesExclusionsTest,
    ::testing::Values(
        // Extension list: the extension with its dot is searched in the whole text.
        ExclusionCase{"brief.bak", kBak, "", false}, ExclusionCase{"BRIEF.BAK", kBak, "", false},
        ExclusionCase{"x.ba", kBak, "", false},  // ".BA" occurs in "*.BAK"
        ExclusionCase{"x.b", kBak, "", false}, ExclusionCase{"x.bakup", kBak, "", true},
        ExclusionCase{"brief.txt", kBak, "", true},
        ExclusionCase{"bak", kBak, "", true},            // no extension: never by this list
        ExclusionCase{"BAK.", kBak, "", true},           // a dot at the end is no extension
        ExclusionCase{"archiv.bak.gz", kBak, "", true},  // only from the last dot
        ExclusionCase{"x.~pa", kPatterns, "", false}, ExclusionCase{".bak", kBak, "", false},
        ExclusionCase{"über.BäK", "*.BÄK\r\n", "", false},  // umlauts upper-cased too
        // Exclusion list: the whole name, in every directory, as a substring.
        ExclusionCase{"geheim.doc", "", kSecret, false},
        ExclusionCase{"GeHeIm.DoC", "", kSecret, false},
        ExclusionCase{"eim.doc", "", kSecret, false},
        ExclusionCase{"daten", "", kSecret, false},  // a directory level of a listed path
        ExclusionCase{"geheim.docx", "", kSecret, true},
        ExclusionCase{"offen.doc", "", kSecret, true},
        // Both lists, and none.
        ExclusionCase{"geheim.bak", kBak, kSecret, false},
        ExclusionCase{"brief.txt", kBak, kSecret, true},
        ExclusionCase{"anything.at.all", "", "", true}));

// The stored local moment as an instant, two seconds early: a file stamped by the file
// systems' coarser clock right after the run began still counts as changed.
TEST(BackupCutOff, NeverBackedUpCopiesEverythingOtherwiseDaysOfDatePlusTimeOfTime) {
  const ScopedTimeZone berlin(kBerlinTimeZone);
  EXPECT_EQ(BackupCutOff(0.0, 0.0), kNeverBackedUp);
  EXPECT_EQ(BackupCutOff(0.0, 0.75), kNeverBackedUp);

  const double date = EncodeDate(2003, 3, 12);
  const double time = EncodeTime(18, 30, 0, 0);
  const int64_t expected = LocalTimeToInstant(2003, 3, 12, 18, 30, 0, 0) - kCutOffMargin;
  EXPECT_EQ(BackupCutOff(date, time), expected);
  // Only the whole days of the date and the fraction of the time count.
  EXPECT_EQ(BackupCutOff(date + 0.9, time + 41000.0), expected);
  // No year is too early or too late.
  EXPECT_EQ(BackupCutOff(EncodeDate(1975, 1, 1), time),
            LocalTimeToInstant(1975, 1, 1, 18, 30, 0, 0) - kCutOffMargin);
  EXPECT_LT(BackupCutOff(EncodeDate(2043, 12, 31), time), BackupCutOff(EncodeDate(2044, 1, 1), 0));
  // 02:30 of the night summer time ends came first at 00:30 UTC.
  EXPECT_EQ(BackupCutOff(EncodeDate(2024, 10, 27), EncodeTime(2, 30, 0, 0)),
            1729989000LL * 1'000'000'000 - kCutOffMargin);
}

}  // namespace
