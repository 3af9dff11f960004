#include "shared/scandir.h"

#include "shared/grundprc.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/filetime.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

using namespace platform;
using namespace shared;

namespace {

// Only one scan may run at a time in the program; the progress dialog lets the
// caller's window go on, so a second start must be kept out.
bool scanInProgress = false;

class ScanInProgress {
 public:
  ScanInProgress() { scanInProgress = true; }
  ~ScanInProgress() { scanInProgress = false; }
  ScanInProgress(const ScanInProgress&) = delete;
  ScanInProgress& operator=(const ScanInProgress&) = delete;
};

constexpr char kCR = '\r';

}  // namespace

void TListe::Add(const std::string& text) {
  std::string entry = LeftChars(text, kMaxTextChars);
  // Before every entry not less than it: among equal texts the newest comes first.
  entries_.insert(entries_.lower_bound(entry), std::move(entry));
}

void tScanDir::AddUpper(const std::string& text) { Add(AnsiUpperCase(text)); }

int32_t tScanDir::Scan(const std::string& directory, const std::string& mask,
                       std::string& extensions, bool recursive) {
  if (scanInProgress) return kCancelled;
  ScanInProgress guard;

  dialog_.ShowAndFocus();
  dialog_.Running = true;
  Extensions = ".*";
  Clear();
  int32_t result = ScanTree(directory, mask, recursive);
  extensions = Extensions;
  dialog_.hideDialog();
  return result;
}

int32_t tScanDir::ScanTree(std::string directory, const std::string& mask, bool recursive) {
  dialog_.pump();
  if (!dialog_.Running) return kCancelled;
  dialog_.showDirectory(directory);
  directory = AddBackslash(directory);

  FileFinder files(directory, mask, faAnyFile);
  for (FileEntry entry; files.next(entry);) {
    if (entry.attributes & faDirectory) continue;
    // The list holds the packed local form of the last-write time.
    const int32_t packed = PackedFileTime(entry.writeTimeNs / 1'000'000'000);
    AddUpper(entry.name + kCR + directory + kCR + IntText(packed) + kCR +
             IntText(static_cast<int32_t>(static_cast<uint32_t>(entry.size))));
    NoteExtension(entry.name);
  }

  int32_t result = kComplete;
  if (recursive) {
    FileFinder subdirectories(directory, "*.*", faDirectory);
    for (FileEntry entry; subdirectories.next(entry);) {
      if (entry.attributes & faDirectory)
        result = ScanTree(directory + entry.name + "/", mask, recursive);
    }
  }
  dialog_.showFileCount(count());
  return result;
}

// A substring test on the whole text: an extension is left out when it, or a longer
// one beginning with it, is listed already; a name without extension adds nothing,
// as "." occurs in the first line. An extension holding a line break is left out: it
// could be no line of the pattern file.
void tScanDir::NoteExtension(const std::string& fileName) {
  std::string line = "." + LeftChars(UpperExtension(fileName), kMaxExtensionChars);
  if (HoldsLineBreak(line)) return;
  if (Extensions.find(line) == std::string::npos) Extensions += kCR + line;
}
