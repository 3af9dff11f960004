// arkivo.dat as the definitions store loads it: one definition per whole record, each
// kept as the file holds it wherever its bytes have a meaning, and what was loaded
// saves and loads again unchanged.
#include <algorithm>
#include <cmath>

#include "arkivo/store/backups.h"
#include "shared/platform/fileservices.h"
#include "shared/textutil.h"
#include "tests/fuzz/fuzzing.h"

namespace {

struct TextField {
  size_t offset;  // of the length byte
  size_t capacity;
};
constexpr TextField kTextFields[] = {{0, 20}, {21, 20}, {42, 20}, {63, 20}, {84, 255}};
constexpr size_t kDateOffsets[] = {344, 352};

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The stored form of a loaded record agrees with the file on every meaningful byte: a
// length byte beyond its capacity counts as the capacity, a date that is no usable day
// (not finite, outside the years 1 to 9999) is stored as zero bytes.
void CheckStoredForm(std::string_view file, const tBackup& loaded) {
  const std::string stored = EncodeBackupRecord(loaded);
  FUZZ_CHECK(stored.size() == kBackupRecordSize);
  for (const TextField& field : kTextFields) {
    const size_t length =
        std::min<size_t>(static_cast<unsigned char>(file[field.offset]), field.capacity);
    FUZZ_CHECK(static_cast<unsigned char>(stored[field.offset]) == length);
    FUZZ_CHECK(stored.substr(field.offset + 1, length) == file.substr(field.offset + 1, length));
  }
  for (size_t offset : kDateOffsets) {
    double value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    const bool usable = std::isfinite(value) && value >= -693593.0 && value < 2958466.0;
    FUZZ_CHECK(stored.substr(offset, 8) ==
               (usable ? file.substr(offset, 8) : std::string(8, '\0')));
  }
}

// The texts the main window shows for a loaded record.
void CheckShownTexts(const tBackups& list, int32_t index) {
  const std::string time = list.GetLastTimeText(index);
  FUZZ_CHECK(time.size() == 5 && time[2] == ':' && IsDigits(time.substr(0, 2)) &&
             IsDigits(time.substr(3)) && time.substr(0, 2) <= "23" && time.substr(3) <= "59");
  const std::string date = list.GetLastDateText(index);
  FUZZ_CHECK(date.size() >= 7 && date.size() <= 10 && date[2] == '.' && date[5] == '.' &&
             IsDigits(date.substr(0, 2)) && IsDigits(date.substr(3, 2)) &&
             IsDigits(date.substr(6)) && date.substr(0, 2) >= "01" && date.substr(0, 2) <= "31" &&
             date.substr(3, 2) >= "01" && date.substr(3, 2) <= "12");
  tBackup backup;
  FUZZ_CHECK(list.GetBackup(index, backup));
  FUZZ_CHECK(list.GetLogName(index).size() == backup.LstFile.size());
  const int32_t found = list.IndexOfName(backup.Name);
  FUZZ_CHECK(found >= 0 && found <= index);
}

std::vector<tBackup> Records(const tBackups& list) {
  std::vector<tBackup> records(static_cast<size_t>(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) list.GetBackup(i, records[static_cast<size_t>(i)]);
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzzing::ScratchDir();
  SetDataDirForTesting(dir);
  const std::string path = dir + kDefinitionsFileName;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  fuzzing::WriteInput(path, file);

  tBackups loaded;
  FUZZ_CHECK(loaded.LoadBackups());
  FUZZ_CHECK(static_cast<size_t>(loaded.Count()) == size / kBackupRecordSize);
  std::vector<tBackup> kept;
  for (int32_t i = 0; i < loaded.Count(); ++i) {
    tBackup backup;
    FUZZ_CHECK(loaded.GetBackup(i, backup));
    CheckStoredForm(file.substr(static_cast<size_t>(i) * kBackupRecordSize, kBackupRecordSize),
                    backup);
    CheckShownTexts(loaded, i);
    if (!shared::TrimText(backup.Name).empty()) kept.push_back(backup);
  }

  // Saved and loaded again: the same records, less those without a name; an empty
  // list leaves no file.
  FUZZ_CHECK(loaded.SaveBackups() == 0);
  FUZZ_CHECK(platform::FileExists(path) == (loaded.Count() > 0));
  tBackups reloaded;
  FUZZ_CHECK(reloaded.LoadBackups());
  FUZZ_CHECK(Records(reloaded) == kept);
  return 0;
}
