/*
 * Runs a command for the service manager and reports how it ended. The command's error stream
 * passes through PrefixedLines, which marks the lines for the journal and remembers the first one
 * as the reason of a failure. Success removes the stored failure; otherwise RunUnattended fills a
 * record, shows a notification and then stores the record with the notification's number. Trouble
 * with these reports gives a warning and leaves the command's exit code as it is.
 */
#include "arkivo/cli/unattended.h"

#include <csignal>
#include <ostream>
#include <streambuf>
#include <string>

#include "arkivo/store/failedruns.h"
#include "shared/clock.h"
#include "shared/platform/fileservices.h"
#include "shared/timeproc.h"

namespace cli {

namespace {

// Priorities of the journal's line prefixes (sd-daemon(3)).
constexpr char kErrorPriority[] = "<3>";
constexpr char kWarningPriority[] = "<4>";

// Passes what is written on to a stream, each line with the prefix, and keeps the
// first line that is not empty.
class PrefixedLines : public std::streambuf {
 public:
  // The target stream is borrowed and must outlive this buffer.
  PrefixedLines(std::ostream& target, std::string prefix)
      : target_(target), prefix_(std::move(prefix)) {}

  const std::string& firstLine() const { return first_; }

 protected:
  // No buffer area is set, so each character arrives here singly. The prefix is written with a
  // line's first character rather than after the line break, so no lone prefix follows the last
  // line.
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (atLineStart_) target_ << prefix_;
    atLineStart_ = c == '\n';
    if (atLineStart_) {
      // A line counts only once its line break arrives. An empty line leaves first_ empty, so the
      // next one gets its turn.
      if (first_.empty()) first_ = line_;
      line_.clear();
    } else {
      line_ += static_cast<char>(c);
    }
    target_.put(static_cast<char>(c));
    return c;
  }
  int sync() override {
    // Passes a flush on, so that std::endl on the wrapping stream reaches the real one at once.
    target_.flush();
    return 0;
  }

 private:
  std::ostream& target_;
  const std::string prefix_;
  bool atLineStart_ = true;
  std::string line_;
  std::string first_;
};

std::string SignalName(int signal) {
  switch (signal) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return std::to_string(signal);
  }
}

std::string Reason(int code, const std::string& firstError) {
  // A signal outranks any error line, which may only be a consequence of the cancel. Code 143
  // gives 143 - 128 = 15, SIGTERM; code 2 without an error line gives "Rückgabewert 2."
  if (code > kExitBySignal)
    return "Abgebrochen durch das Signal " + SignalName(code - kExitBySignal) +
           " (etwa beim Abmelden oder Herunterfahren).";
  if (!firstError.empty()) return firstError;
  return "Rückgabewert " + std::to_string(code) + ".";
}

// Where the user reads more: the log the command wrote, or its output in the journal.
std::string Whereabouts(const Outcome& outcome, const Subject& subject) {
  // The log is named only if the file exists; otherwise the user is sent to the journal, by unit
  // if there is one.
  if (!outcome.log.empty() && platform::FileExists(outcome.log)) return "Protokoll: " + outcome.log;
  if (!subject.unit.empty()) return "Ausgabe: journalctl --user -u '" + subject.unit + "'";
  return "Ausgabe: journalctl --user -t arkivo";
}

}  // namespace

int RunUnattended(desktop::Notifications& notifications, std::ostream& out, std::ostream& errors,
                  const UnattendedCommand& command) {
  PrefixedLines errorLines(errors, kErrorPriority);
  std::ostream journalErrors(&errorLines);
  // Until the command knows its order: the call itself.
  Subject subject{"aufruf", std::string(), "Aufruf von Arkivo", std::string()};
  // The command fills in subject through the reference, so it may be read only after this call.
  const Outcome outcome = command(out, journalErrors, subject);
  journalErrors.flush();

  // Writes to errors directly, past errorLines, so a warning carries only its own prefix and never
  // becomes the failure's reason.
  const auto warn = [&](const std::string& text) {
    errors << kWarningPriority << text << std::endl;
  };
  if (outcome.code == kExitDone) {
    // A result other than 0 is an error code, which is reported without turning the success into a
    // failure.
    if (const int failure = store::ForgetFailedRun(subject.command, subject.name))
      warn("Der Vermerk des letzten Fehlschlags konnte nicht entfernt werden (Fehlercode " +
           std::to_string(failure) + ").");
    return outcome.code;
  }

  store::FailedRun run;
  run.command = subject.command;
  run.name = subject.name;
  run.title = subject.title;
  // One reading of the clock serves both texts, so date and time cannot fall on different sides of
  // midnight.
  const double now = Now();
  run.date = DateText(4, now);
  run.time = InsertTimeColon(TimeText(now));
  run.code = outcome.code;
  run.reason = Reason(outcome.code, errorLines.firstLine());
  run.log = outcome.log;
  run.unit = subject.unit;

  desktop::Notification notification;
  notification.summary = subject.title + " fehlgeschlagen";
  notification.body = run.reason + "\n" + Whereabouts(outcome, subject);
  // A disk that is not mounted and a data folder in use are tried again soon.
  notification.urgent = outcome.code != kExitNotMounted && outcome.code != kExitInUse;
  // The number of the previous notification has to be read before RecordFailedRun below stores the
  // new record for the same command and name.
  notification.replaces = store::RecordedNotification(run.command, run.name);
  std::string why;
  if (const std::optional<uint32_t> shown = notifications.notify(notification, why))
    run.notification = *shown;
  else
    warn("Keine Desktop-Benachrichtigung: " + why);

  // Stored after notify, because the record carries the number that the next failure will replace.
  if (const int failure = store::RecordFailedRun(run))
    warn("Der Fehlschlag konnte nicht im Datenverzeichnis vermerkt werden (Fehlercode " +
         std::to_string(failure) + ").");
  return outcome.code;
}

}  // namespace cli
