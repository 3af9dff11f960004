/*
 * Keeps the list of backup definitions in memory, loads and saves it as one file of records, and
 * names the list files that belong to each definition. Definitions are addressed by index, and
 * Find is the common check that turns a bad index into null, which the other methods answer with
 * an empty result or no change. Changes stay in memory until SaveBackups is called, except that
 * DeleteBackup removes the definition's files at once. File names are joined directly to DataDir,
 * so that directory has to end in a slash.
 */
#include "arkivo/store/backups.h"

#include <utility>

#include "shared/platform/datalocation.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

using namespace platform;
using namespace shared;

std::unique_ptr<tBackups> Backups;
int32_t CurrentBackup = 0;

namespace {

constexpr size_t kStemLength = 8;

std::string dataDirForTesting;

// A directory of that name blocks it for a new file just as a file does.
bool EntryExists(const std::string& path) { return FileExists(path) || DirectoryExists(path); }

// The name without blanks, its first 8 characters as a record field holds them, with
// "/" and NUL, which no file name can hold, made "_".
std::string FileNameStem(const std::string& name) {
  // Blanks go first, so they use up none of the 8 characters: "Meine Daten" becomes "MeineDat".
  std::string withoutBlanks;
  for (char c : name)
    if (c != ' ') withoutBlanks += c;
  std::string stem = FitRecordText(withoutBlanks, kStemLength);
  for (char& c : stem)
    if (c == '/' || c == '\0') c = '_';
  return stem;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // cannot loop forever.
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

std::string DefinitionsFilePath() { return DataDir() + kDefinitionsFileName; }

}  // namespace

std::string DataDir() {
  const std::string dir =
      dataDirForTesting.empty() ? ProgramDataLocation().dataDir : dataDirForTesting;
  if (!DirectoryExists(dir)) CreateDirectories(dir);  // a failure shows when the files are used
  return dir;
}

void SetDataDirForTesting(const std::string& directory) { dataDirForTesting = directory; }

std::string MakeListFileName(const std::string& name, const std::string& ext) {
  const std::string dir = DataDir();
  const std::string stem = FileNameStem(name);
  std::string candidate = stem + "." + ext;
  // The first try has no number: MeineDat.lst, then MeineDat1.lst, MeineDat2.lst and so on until a
  // name is free.
  for (int counter = 1; EntryExists(dir + candidate); ++counter)
    candidate = stem + std::to_string(counter) + "." + ext;
  return candidate;
}

int32_t tBackups::Count() const { return static_cast<int32_t>(records_.size()); }

const tBackup* tBackups::Find(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &records_[static_cast<size_t>(index)];
}

// Casting const away is allowed because this object itself is not const. The pointer leads into
// records_ and must not be kept across a change of the list.
tBackup* tBackups::Find(int32_t index) {
  return const_cast<tBackup*>(std::as_const(*this).Find(index));
}

int32_t tBackups::AddBackup(const std::string& name, const std::string& target, double lastDate,
                            double lastTime) {
  tBackup backup;
  backup.Name = FitRecordText(name, kShortFieldCapacity);
  backup.Target = FitRecordText(target, kTargetCapacity);
  backup.LastDate = lastDate;
  backup.LastTime = lastTime;
  // Each extension is numbered on its own, so one definition can have MeineDat.lst beside
  // MeineDat1.ext. Each stored name must therefore be used as it is, not formed from another.
  backup.LstFile = MakeListFileName(name, "lst");
  backup.ExtFile = MakeListFileName(name, "ext");
  backup.DatFile = MakeListFileName(name, "dat");
  records_.push_back(std::move(backup));
  return Count() - 1;
}

// The list file names stay as AddBackup chose them, even after a rename, so the files already
// written are still found.
void tBackups::ChangeBackup(int32_t index, const std::string& name, const std::string& target,
                            double lastDate, double lastTime) {
  tBackup* backup = Find(index);
  if (backup == nullptr) return;
  backup->Name = FitRecordText(name, kShortFieldCapacity);
  backup->Target = FitRecordText(target, kTargetCapacity);
  backup->LastDate = lastDate;
  backup->LastTime = lastTime;
}

void tBackups::SetBackupTime(int32_t index, double lastDate, double lastTime) {
  tBackup* backup = Find(index);
  if (backup == nullptr) return;
  backup->LastDate = lastDate;
  backup->LastTime = lastTime;
}

void tBackups::DeleteBackup(int32_t index) {
  if (Find(index) == nullptr) return;
  const std::string dir = DataDir();
  // The names are looked up by index, so this must come before the record is erased.
  for (const std::string& file : {GetDirListName(index), GetExtListName(index),
                                  GetExclListName(index), GetLogName(index), GetCountName(index)})
    DeleteFileAt(dir + file);  // a missing or undeletable file is passed over
  records_.erase(records_.begin() + index);
  // The indexes behind the erased record have moved down by one. -1 selects nothing, as Find
  // rejects it.
  CurrentBackup = -1;
}

bool tBackups::GetBackup(int32_t index, tBackup& backup) const {
  const tBackup* found = Find(index);
  if (found == nullptr) return false;
  backup = *found;
  return true;
}

std::string tBackups::GetDirListName(int32_t index) const {
  const tBackup* backup = Find(index);
  return backup ? backup->LstFile : std::string();
}

std::string tBackups::GetExtListName(int32_t index) const {
  const tBackup* backup = Find(index);
  return backup ? backup->ExtFile : std::string();
}

std::string tBackups::GetExclListName(int32_t index) const {
  const tBackup* backup = Find(index);
  return backup ? backup->DatFile : std::string();
}

// The log has no field in the record; its name follows from the directory list: MeineDat.lst gives
// MeineDat.log. A bad index gives an empty name.
std::string tBackups::GetLogName(int32_t index) const {
  return ReplaceAll(GetDirListName(index), ".lst", ".log");
}

std::string tBackups::GetCountName(int32_t index) const {
  return ReplaceAll(GetDirListName(index), ".lst", ".cou");
}

std::string tBackups::GetLastDateText(int32_t index) const {
  const tBackup* backup = Find(index);
  return backup ? DateText(4, backup->LastDate) : std::string();
}

std::string tBackups::GetLastTimeText(int32_t index) const {
  const tBackup* backup = Find(index);
  return backup ? InsertTimeColon(TimeText(backup->LastTime)) : std::string();
}

// An unknown kind, a bad index and a missing file all give an empty text. Only a file that could
// not be read gives nullopt, so a caller can tell a failure from an empty list.
std::optional<std::string> tBackups::ReadListText(int32_t index, int kind) const {
  std::string file;
  if (kind == kExtensionListKind) file = GetExtListName(index);
  if (kind == kExclusionListKind) file = GetExclListName(index);
  if (file.empty()) return std::string();
  std::vector<std::string> lines;
  FileOrigin origin;
  const int code = ReadTextFile(DataDir() + file, lines, origin);
  if (code == kErrorFileNotFound) return std::string();
  if (code != 0) return std::nullopt;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string tBackups::GetNames() const {
  std::string names;
  for (const tBackup& backup : records_) {
    // Compares addresses, not names, so the separator is right even when names are empty or equal.
    if (&backup != &records_.front()) names += '\r';
    names += backup.Name;
  }
  return names;
}

// Upper and lower case count as equal, and the first match wins.
int32_t tBackups::IndexOfName(const std::string& name) const {
  const std::string wanted = AnsiUpperCase(name);
  for (size_t i = 0; i < records_.size(); ++i)
    if (AnsiUpperCase(records_[i].Name) == wanted) return static_cast<int32_t>(i);
  return -1;
}

// Appends to what is already in memory, so a reload needs FreeBackups first. A missing file is a
// success without definitions.
bool tBackups::LoadBackups() {
  const std::string path = DefinitionsFilePath();
  if (!FileExists(path)) return true;
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  const std::string_view all(bytes);
  // An incomplete record at the end is ignored: 800 bytes give two records and leave 80. The
  // offset never passes the size, so the unsigned subtraction cannot wrap.
  for (size_t offset = 0; all.size() - offset >= kBackupRecordSize; offset += kBackupRecordSize)
    records_.push_back(DecodeBackupRecord(all.substr(offset, kBackupRecordSize)));
  return true;
}

int32_t tBackups::SaveBackups() const {
  const std::string path = DefinitionsFilePath();
  // No definitions means no file, which LoadBackups reads as an empty list.
  if (records_.empty()) return FileExists(path) ? DeleteFileAt(path) : 0;
  std::string bytes;
  for (const tBackup& backup : records_)
    if (!TrimText(backup.Name).empty()) bytes += EncodeBackupRecord(backup);
  return WriteFileAtomic(path, bytes);
}

void tBackups::FreeBackups() { records_.clear(); }
