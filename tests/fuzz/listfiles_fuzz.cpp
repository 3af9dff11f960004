// The text files of a definition (directory, extension and exclusion lists) and the
// pattern pool "extens.dat": read by every reader alike, lines as the file's line ends
// give them, and written back and read again unchanged.
#include <unistd.h>

#include "arkivo/store/backups.h"
#include "arkivo/store/definitionfiles.h"
#include "shared/platform/encoding.h"
#include "shared/platform/textfile.h"
#include "tests/fuzz/fuzzing.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Every CR LF and every lone CR made LF.
std::string UnifiedLineEnds(std::string_view text) {
  std::string unified;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r')
      unified += text[i];
    else if (i + 1 == text.size() || text[i + 1] != '\n')
      unified += '\n';
  }
  return unified;
}

// The lines a file's bytes hold: UTF-8 after a byte-order mark, else code page 1252;
// CR LF, CR and LF each end a line, and a last line needs no end.
std::vector<std::string> ExpectedLines(std::string_view bytes) {
  const std::string text = UnifiedLineEnds(bytes.starts_with(kBom) ? bytes.substr(kBom.size())
                                                                   : platform::Cp1252ToUtf8(bytes));
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// One definition whose three list files and the pool are links to one input file.
std::string SetUpListFiles() {
  const std::string dir = fuzzing::ScratchDir();
  SetDataDirForTesting(dir);
  Backups = std::make_unique<tBackups>();
  Backups->AddBackup("Fuzz", "/ziel", 0.0, 0.0);
  const std::string input = Backups->GetDirListName(0);
  for (const std::string& name :
       {Backups->GetExtListName(0), Backups->GetExclListName(0), std::string("extens.dat")})
    FUZZ_CHECK(symlink(input.c_str(), (dir + name).c_str()) == 0);
  return dir + input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = SetUpListFiles();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::WriteInput(input, bytes);

  std::vector<std::string> lines;
  FUZZ_CHECK(platform::ReadTextFile(input, lines));
  FUZZ_CHECK(lines == ExpectedLines(bytes));
  for (store::ListKind kind : {store::ListKind::kDirectories, store::ListKind::kExtensions,
                               store::ListKind::kExclusions}) {
    const store::ListFileRead read = store::ReadDefinitionList(0, kind);
    FUZZ_CHECK(!read.failure && read.lines == lines);
  }
  FUZZ_CHECK(store::ReadPatternPool() == lines);
  std::string listText;
  for (const std::string& line : lines) listText += line + "\r\n";
  FUZZ_CHECK(Backups->ReadListText(0, kExtensionListKind) == listText);
  FUZZ_CHECK(Backups->ReadListText(0, kExclusionListKind) == listText);
  const store::ListEntries entries = store::AcceptListLines(lines);
  FUZZ_CHECK(entries.accepted == lines && !entries.refusal);

  // Written and read again: the same lines. The file is code page 1252 when that holds
  // the lines and cannot be taken for UTF-8, else UTF-8 after a byte-order mark.
  const std::string written = fuzzing::ScratchDir() + "written.lst";
  FUZZ_CHECK(platform::WriteTextFile(written, lines) == 0);
  std::vector<std::string> reread;
  FUZZ_CHECK(platform::ReadTextFile(written, reread));
  FUZZ_CHECK(reread == lines);
  std::string writtenBytes;
  FUZZ_CHECK(platform::ReadFileBytes(written, writtenBytes));
  const std::optional<std::string> cp1252 = platform::Utf8ToCp1252(listText);
  if (cp1252 && !cp1252->starts_with(kBom))
    FUZZ_CHECK(writtenBytes == *cp1252);
  else
    FUZZ_CHECK(writtenBytes.starts_with(kBom) && writtenBytes.substr(kBom.size()) == listText);
  return 0;
}
