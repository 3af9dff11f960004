/*
 * Keeps failed runs as blocks of text lines and turns them back into records. Every change passes
 * through ChangeRecords, which parses the file, lets a callback alter the records and encodes the
 * result, all inside one locked file operation. RecordFailedRun, ForgetFailedRun and
 * TakeFailedRuns differ only in that callback, while RecordedNotification just reads.
 * ParseFailedRuns and FailedRunLines share one key table, so both directions stay in step.
 */
#include "arkivo/store/failedruns.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "arkivo/store/backups.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/lockedfile.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"

namespace store {

using namespace platform;
using namespace shared;

namespace {

// One key per field; the text fields in the order they are written.
struct TextField {
  // Points to the member of FailedRun that holds the value, so parsing and writing can loop over
  // the table instead of naming each field.
  std::string_view key;
  std::string FailedRun::*field;
};
// A new text field needs an entry here to be saved and read. Renaming a key makes the value in
// files already written unknown, and it is then passed over.
constexpr TextField kTextFields[] = {
    {"Befehl", &FailedRun::command}, {"Name", &FailedRun::name},    {"Titel", &FailedRun::title},
    {"Datum", &FailedRun::date},     {"Uhrzeit", &FailedRun::time}, {"Grund", &FailedRun::reason},
    {"Protokoll", &FailedRun::log},  {"Einheit", &FailedRun::unit},
};
constexpr std::string_view kCodeKey = "Rückgabewert";
constexpr std::string_view kNotificationKey = "Meldung";

std::string FilePath() { return DataDir() + kFailedRunsFileName; }

bool SameRun(const FailedRun& run, const std::string& command, const std::string& name) {
  return run.command == command && AnsiUpperCase(run.name) == AnsiUpperCase(name);
}

// The whole text must be a number of the given type: "12" gives 12, but "12x", an empty text and a
// value out of range give the fallback. For an unsigned type "-1" does too.
template <typename Number>
Number NumberOr(std::string_view text, Number fallback) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// Changes the records under the file's lock; nullopt from `change` leaves the file
// as it is.
int ChangeRecords(
    const std::function<std::optional<std::vector<FailedRun>>(std::vector<FailedRun>)>& change) {
  return ChangeFileLocked(FilePath(), [&](const std::string& bytes) {
    // Parsing happens inside the callback, so the change starts from the records present while the
    // lock is held, not from an earlier reading.
    std::optional<std::vector<FailedRun>> changed = change(ParseFailedRuns(DecodeTextLines(bytes)));
    if (!changed) return bytes;
    if (changed->empty()) return std::string();
    // The lines hold no line break (FailedRunLines), so they always encode.
    return EncodeTextLines(FailedRunLines(*changed)).value_or(bytes);
  });
}

}  // namespace

std::vector<FailedRun> ParseFailedRuns(const std::vector<std::string>& lines) {
  std::vector<FailedRun> runs;
  std::optional<FailedRun> block;
  // Ends the current block: it is kept only when it has a command. Without an open block nothing
  // happens, so several empty lines in a row do no harm.
  const auto close = [&] {
    if (block && !block->command.empty()) runs.push_back(std::move(*block));
    block.reset();
  };
  for (const std::string& line : lines) {
    if (line.empty()) {
      close();
      continue;
    }
    // Only the first "=" separates, so "Grund=a=b" gives the key "Grund" and the value "a=b".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const std::string_view value = std::string_view(line).substr(equals + 1);
    if (!block) block.emplace();
    if (key == kCodeKey) {
      block->code = NumberOr(value, 0);
    } else if (key == kNotificationKey) {
      block->notification = NumberOr<uint32_t>(value, 0);
    } else {
      for (const TextField& text : kTextFields)
        if (key == text.key) (*block).*text.field = std::string(value);
    }
  }
  // The last block has no empty line after it, so it must be closed here or it would be lost.
  close();
  return runs;
}

std::vector<std::string> FailedRunLines(const std::vector<FailedRun>& runs) {
  std::vector<std::string> lines;
  for (const FailedRun& run : runs) {
    if (!lines.empty()) lines.emplace_back();
    for (const TextField& text : kTextFields)
      lines.push_back(std::string(text.key) + "=" + LineBreaksAsBlanks(run.*text.field));
    lines.push_back(std::string(kCodeKey) + "=" + std::to_string(run.code));
    lines.push_back(std::string(kNotificationKey) + "=" + std::to_string(run.notification));
  }
  return lines;
}

int RecordFailedRun(const FailedRun& run) {
  return ChangeRecords([&](std::vector<FailedRun> runs) {
    // The old record is removed and the new one appended, so a repeated failure moves to the end:
    // A, B and then A again leaves B, A.
    std::erase_if(runs,
                  [&](const FailedRun& each) { return SameRun(each, run.command, run.name); });
    runs.push_back(run);
    return std::optional(std::move(runs));
  });
}

int ForgetFailedRun(const std::string& command, const std::string& name) {
  // Without a file there is nothing to forget, and none is made.
  if (!FileExists(FilePath())) return 0;
  return ChangeRecords([&](std::vector<FailedRun> runs) -> std::optional<std::vector<FailedRun>> {
    // Nothing removed means nullopt, which keeps the file's bytes as they are instead of writing
    // them anew.
    if (std::erase_if(runs, [&](const FailedRun& run) { return SameRun(run, command, name); }) == 0)
      return std::nullopt;
    return runs;
  });
}

// Returns 0 alike for a file that cannot be read, a missing record and a record without a
// notification.
uint32_t RecordedNotification(const std::string& command, const std::string& name) {
  std::vector<std::string> lines;
  if (!ReadTextFile(FilePath(), lines)) return 0;
  for (const FailedRun& run : ParseFailedRuns(lines))
    if (SameRun(run, command, name)) return run.notification;
  return 0;
}

int TakeFailedRuns(std::vector<FailedRun>& runs) {
  runs.clear();
  if (!FileExists(FilePath())) return 0;
  const int code = ChangeRecords([&](std::vector<FailedRun> recorded) {
    // The records are moved out before the emptied file is written, so runs is already filled if
    // that write fails.
    runs = std::move(recorded);
    return std::optional(std::vector<FailedRun>());
  });
  // After a failure the records are still in the file; handing them out as well would show them
  // again at the next start.
  if (code != 0) runs.clear();
  // A log that is gone cannot be offered.
  for (FailedRun& run : runs)
    if (!run.log.empty() && !FileExists(run.log)) run.log.clear();
  return code;
}

std::string FailedRunText(const FailedRun& run) {
  std::string text = run.title + " ohne Fenster am " + run.date + " um " + run.time +
                     " Uhr fehlgeschlagen:\r" + run.reason;
  // The log takes precedence over the unit: a run with both gets only the question about the log.
  if (!run.log.empty()) return text + "\r\rWollen Sie das Protokoll ansehen?";
  if (!run.unit.empty())
    return text + "\r\rSeine Ausgabe zeigt: journalctl --user -u '" + run.unit + "'";
  return text;
}

std::string UnreadableFailedRunsText(int code) {
  return "Die Fehlschläge der Läufe ohne Fenster in " + FilePath() +
         " konnten nicht gelesen werden (Fehlercode " + std::to_string(code) + ").";
}

}  // namespace store
