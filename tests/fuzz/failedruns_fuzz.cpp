// fehlgeschlagen.dat as the window takes it: whatever the file holds, the records it
// gives have a command and no line break in any text, and written and taken again they
// come back unchanged; taking them removes the file.
#include <string_view>
#include <vector>

#include "arkivo/store/backups.h"
#include "arkivo/store/failedruns.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "tests/fuzz/fuzzing.h"

namespace {

void CheckTaken(const std::vector<store::FailedRun>& runs) {
  for (const store::FailedRun& run : runs) {
    FUZZ_CHECK(!run.command.empty());
    for (const std::string* text : {&run.command, &run.name, &run.title, &run.date, &run.time,
                                    &run.reason, &run.log, &run.unit})
      FUZZ_CHECK(!platform::HoldsLineBreak(*text));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzzing::ScratchDir();
  SetDataDirForTesting(dir);
  const std::string path = dir + store::kFailedRunsFileName;
  fuzzing::WriteInput(path, std::string_view(reinterpret_cast<const char*>(data), size));

  std::vector<store::FailedRun> taken;
  FUZZ_CHECK(store::TakeFailedRuns(taken) == 0);
  FUZZ_CHECK(!platform::FileExists(path));
  CheckTaken(taken);

  // The parser's view without the store's: a log that is not there is kept.
  std::vector<std::string> lines;
  FUZZ_CHECK(platform::WriteTextFile(path, store::FailedRunLines(taken)) == 0);
  FUZZ_CHECK(platform::ReadTextFile(path, lines));
  FUZZ_CHECK(store::ParseFailedRuns(lines) == taken);
  platform::DeleteFileAt(path);
  return 0;
}
