/*
 * Checks how a backup definition becomes a fixed-size binary record and is read back. Texts are
 * fitted to a field's capacity and stored behind a length byte, while decoding has to cope with
 * records full of garbage. The date rules are checked through encoding and decoding in turn, so
 * the tests pin the pair, not which half turns a bad value into zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "arkivo/store/backuprecord.h"

namespace {

struct FitCase {
  std::string text;
  size_t capacity;
  std::string expected;
};

TEST(FitRecordText, CutsToCharactersAndMarksWhatCodePage1252CannotHold) {
  const std::string twentyUmlauts = [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += "ä";
    return s;
  }();
  // The umlaut case has 21 characters in 42 bytes and loses just the last character. Each Japanese
  // character takes three bytes but gives one question mark. The stray byte's literal is split
  // because \xFF directly followed by b would be read as one longer hex escape.
  const FitCase cases[] = {
      {"Meine Daten", 20, "Meine Daten"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 20, "ABCDEFGHIJKLMNOPQRST"},  // 25 characters
      {twentyUmlauts + "ö", 20, twentyUmlauts},                   // counts characters, not bytes
      {"Grüße €", 20, "Grüße €"},                                 // € is in code page 1252
      {"Daten 日本", 20, "Daten ??"},
      {"a\xFF"
       "b",
       20, "a?b"},  // a stray byte is no character of any code page
      {"", 20, ""},
  };
  for (const FitCase& c : cases) EXPECT_EQ(FitRecordText(c.text, c.capacity), c.expected) << c.text;
}

// A record with a length byte of 255 in a 20-character field and garbage everywhere.
std::string RecordWithOversizedLengths() {
  std::string record(kBackupRecordSize, 'z');
  // A 20-character field takes 21 bytes with its length byte, hence the steps of 21.
  for (size_t offset : {0, 21, 42, 63}) record[offset] = static_cast<char>(255);
  // This field holds 255 characters, so here 255 is a valid length.
  record[84] = static_cast<char>(255);
  return record;
}

TEST(DecodeBackupRecord, LengthByteAboveCapacityCountsAsCapacity) {
  const tBackup backup = DecodeBackupRecord(RecordWithOversizedLengths());
  EXPECT_EQ(backup.Name, std::string(20, 'z'));
  EXPECT_EQ(backup.LstFile, std::string(20, 'z'));
  EXPECT_EQ(backup.DatFile, std::string(20, 'z'));
  EXPECT_EQ(backup.Target.size(), 255u);
}

TEST(DecodeBackupRecord, DateOrTimeOutsideTheCalendarReadsAsZero) {
  const double outside[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -1e300,
                            1e300,
                            2958466.0 /* 01.01.10000 */,
                            -693594.0 /* 31.12.0000 */};
  for (double value : outside) {
    tBackup backup;
    backup.Name = "x";
    backup.LastDate = value;
    backup.LastTime = value;
    const tBackup read = DecodeBackupRecord(EncodeBackupRecord(backup));
    EXPECT_EQ(read.LastDate, 0.0) << value;
    EXPECT_EQ(read.LastTime, 0.0) << value;
  }
  const double inside[] = {-693593.0 /* 01.01.0001 */, -1.25, 2958465.999};
  for (double value : inside) {
    tBackup backup;
    backup.LastDate = value;
    EXPECT_EQ(DecodeBackupRecord(EncodeBackupRecord(backup)).LastDate, value);
  }
}

TEST(EncodeBackupRecord, TextsThatDoNotFitAreStoredFittedNeverSpillingIntoTheNextField) {
  tBackup backup;
  backup.Name = "Eine viel zu lange Bezeichnung 日本";
  backup.LstFile = "Eine.lst";
  backup.Target = std::string(300, 'T');
  const std::string record = EncodeBackupRecord(backup);
  ASSERT_EQ(record.size(), kBackupRecordSize);
  EXPECT_EQ(record[0], 20);
  EXPECT_EQ(record.substr(1, 20), "Eine viel zu lange B");
  EXPECT_EQ(record[21], 8);  // LstFile untouched by the long name
  EXPECT_EQ(static_cast<unsigned char>(record[84]), 255);
  // Target's length byte at 84 and its 255 characters end at 339; zeros from 340 show that the
  // remaining 45 of the 300 were dropped.
  EXPECT_EQ(record.substr(340, 4), std::string(4, '\0'));
  const tBackup read = DecodeBackupRecord(record);
  EXPECT_EQ(read.Name, FitRecordText(backup.Name, 20));
  EXPECT_EQ(read.LstFile, "Eine.lst");
  EXPECT_EQ(read.Target, std::string(255, 'T'));
}

}  // namespace
