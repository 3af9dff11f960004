#include <gtest/gtest.h>

#include <climits>

#include "arkivo/engine/backuprun.h"
#include "shared/datevalue.h"
#include "shared/platform/filetime.h"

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

TEST(BackupCutOff, NeverBackedUpCopiesEverythingOtherwiseDaysOfDatePlusTimeOfTime) {
  EXPECT_EQ(BackupCutOff(0.0, 0.0), INT32_MIN);
  EXPECT_EQ(BackupCutOff(0.0, 0.75), INT32_MIN);

  const double date = EncodeDate(2003, 3, 12);
  const double time = EncodeTime(18, 30, 0, 0);
  const int32_t expected = PackDosTime(2003, 3, 12, 18, 30, 0);
  EXPECT_EQ(BackupCutOff(date, time), expected);
  // Only the whole days of the date and the fraction of the time count.
  EXPECT_EQ(BackupCutOff(date + 0.9, time + 41000.0), expected);
  // Before 1980 the packed form holds nothing: 0, like the packed time of such a file.
  EXPECT_EQ(BackupCutOff(EncodeDate(1975, 1, 1), time), 0);
}

}  // namespace
