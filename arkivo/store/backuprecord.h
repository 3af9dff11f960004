// One backup definition. In memory its texts are UTF-8; in arkivo.dat it is a record
// of 360 bytes: five texts as a length byte followed by code page 1252 characters,
// four padding bytes and two little-endian doubles.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct tBackup {
  std::string Name;       // at most 20 characters
  std::string LstFile;    // directory list file, e.g. MeineDat.lst (no directory)
  std::string ExtFile;    // extension list file, e.g. MeineDat.ext
  std::string DatFile;    // exclusion list file, e.g. MeineDat.dat
  std::string Target;     // target directory, at most 255 characters
  double LastDate = 0.0;  // only the whole days count; exactly 0.0: never backed up
  double LastTime = 0.0;  // only the fraction (time of day) counts

  bool operator==(const tBackup&) const = default;
};

constexpr size_t kBackupRecordSize = 360;
// Capacity in characters of Name, LstFile, ExtFile and DatFile.
constexpr size_t kShortFieldCapacity = 20;
constexpr size_t kTargetCapacity = 255;

// The text as a record field of this capacity holds it: cut to its first `capacity`
// characters, every character that code page 1252 cannot hold replaced by "?".
std::string FitRecordText(std::string_view text, size_t capacity);

// The record's 360 bytes. Texts pass through FitRecordText, so the bytes are always
// a well-formed record; padding is zero.
std::string EncodeBackupRecord(const tBackup& backup);

// A record read from exactly kBackupRecordSize bytes. A length byte above its field's
// capacity counts as the capacity. A date or time that is not finite or lies outside
// the years 1 to 9999 reads as 0.0, so no reader meets a value it cannot show.
tBackup DecodeBackupRecord(std::string_view record);
