/*
 * Converts a backup definition to and from its fixed-size record. Encoding fits each text to its
 * field and writes it with a length byte; decoding limits lengths and dates to what the fields
 * allow, so damaged bytes still give a usable definition. Both directions share the offsets below,
 * which therefore define the file format.
 */
#include "arkivo/store/backuprecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "shared/platform/encoding.h"

using namespace platform;

namespace {

// Offsets of the fields in the record.
constexpr size_t kNameOffset = 0;
// Each offset follows from the field before it: a short text takes 1 + 20 bytes, so the next
// starts at 21. The target ends at 84 + 1 + 255 = 340, and four padding bytes lead to 344.
constexpr size_t kLstFileOffset = 21;
constexpr size_t kExtFileOffset = 42;
constexpr size_t kDatFileOffset = 63;
constexpr size_t kTargetOffset = 84;
constexpr size_t kLastDateOffset = 344;
constexpr size_t kLastTimeOffset = 352;

// Date values of 01.01.0001 and of the day after 31.12.9999.
constexpr double kFirstDay = -693593.0;
constexpr double kDayAfterLast = 2958466.0;

// Byte length of the UTF-8 character that starts with this byte (1 for a stray byte).
size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// FitRecordText leaves at most capacity characters of one byte each, so the length fits its byte.
// Replacing as many bytes as are inserted keeps the record's size and all later offsets.
void PutText(std::string& record, size_t offset, std::string_view text, size_t capacity) {
  const std::string bytes = Utf8ToCp1252(FitRecordText(text, capacity)).value_or(std::string());
  record[offset] = static_cast<char>(bytes.size());
  record.replace(offset + 1, bytes.size(), bytes);
}

std::string GetText(std::string_view record, size_t offset, size_t capacity) {
  // Read as unsigned, so a length byte of 200 is not negative; in a field of 20 it counts as 20.
  const size_t length = std::min<size_t>(static_cast<unsigned char>(record[offset]), capacity);
  return Cp1252ToUtf8(record.substr(offset + 1, length));
}

void PutDouble(std::string& record, size_t offset, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  // Lowest byte first, whatever the byte order of the machine.
  for (size_t i = 0; i < 8; ++i) record[offset + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
}

double GetDouble(std::string_view record, size_t offset) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 8; ++i)
    bits |= uint64_t{static_cast<unsigned char>(record[offset + i])} << (8 * i);
  const auto value = std::bit_cast<double>(bits);
  // The upper bound is excluded: 2958465.75, 18:00 on the last day, is kept, while 2958466.0 reads
  // as 0.0.
  return std::isfinite(value) && value >= kFirstDay && value < kDayAfterLast ? value : 0.0;
}

}  // namespace

std::string FitRecordText(std::string_view text, size_t capacity) {
  std::string fitted;
  size_t pos = 0;
  // Counts characters, not bytes: "ä" takes two bytes of UTF-8 but one place in the field.
  for (size_t count = 0; count < capacity && pos < text.size(); ++count) {
    const size_t length =
        std::min(CharacterLength(static_cast<unsigned char>(text[pos])), text.size() - pos);
    const std::string_view character = text.substr(pos, length);
    fitted += FitsCp1252(character) ? character : std::string_view("?");
    pos += length;
  }
  return fitted;
}

std::string EncodeBackupRecord(const tBackup& backup) {
  // Starting from zeros leaves the padding and the unused rest of each text field zero.
  std::string record(kBackupRecordSize, '\0');
  PutText(record, kNameOffset, backup.Name, kShortFieldCapacity);
  PutText(record, kLstFileOffset, backup.LstFile, kShortFieldCapacity);
  PutText(record, kExtFileOffset, backup.ExtFile, kShortFieldCapacity);
  PutText(record, kDatFileOffset, backup.DatFile, kShortFieldCapacity);
  PutText(record, kTargetOffset, backup.Target, kTargetCapacity);
  PutDouble(record, kLastDateOffset, backup.LastDate);
  PutDouble(record, kLastTimeOffset, backup.LastTime);
  return record;
}

tBackup DecodeBackupRecord(std::string_view record) {
  tBackup backup;
  backup.Name = GetText(record, kNameOffset, kShortFieldCapacity);
  backup.LstFile = GetText(record, kLstFileOffset, kShortFieldCapacity);
  backup.ExtFile = GetText(record, kExtFileOffset, kShortFieldCapacity);
  backup.DatFile = GetText(record, kDatFileOffset, kShortFieldCapacity);
  backup.Target = GetText(record, kTargetOffset, kTargetCapacity);
  backup.LastDate = GetDouble(record, kLastDateOffset);
  backup.LastTime = GetDouble(record, kLastTimeOffset);
  return backup;
}
