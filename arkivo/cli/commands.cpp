#include "arkivo/cli/commands.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <vector>

#include "arkivo/cli/console.h"
#include "arkivo/cli/consoledisplays.h"
#include "arkivo/cli/consolepresenter.h"
#include "arkivo/desktop/unitnames.h"
#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backupcompletion.h"
#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/checkstart.h"
#include "arkivo/engine/restoration.h"
#include "arkivo/engine/runstart.h"
#include "arkivo/engine/syncrun.h"
#include "arkivo/engine/walkrule.h"
#include "arkivo/store/backups.h"
#include "arkivo/store/definitionfiles.h"
#include "arkivo/store/session.h"
#include "arkivo/store/synchronisations.h"
#include "shared/boxpresenter.h"
#include "shared/platform/console.h"
#include "shared/platform/fileservices.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

namespace cli {

using namespace engine;
using namespace platform;
using namespace store;

namespace {

// The streams of one command.
struct Streams {
  ProgressLine& progress;
  std::ostream& out;
  std::ostream& errors;

  void line(const std::string& text) { WriteLine(progress, out, text); }
  void error(const std::string& text) { WriteLine(progress, errors, OneLine(text)); }
};

// The definition an order names.
struct Definition {
  int32_t index = -1;
  tBackup record;
  std::vector<std::string> sources;
};

// The definition of that name, or the exit code when there is none that can be used:
// one with no source directories or with its target root missing does nothing.
std::optional<Definition> FindDefinition(const std::string& name, Streams& streams,
                                         ExitCode& refusal) {
  Definition definition;
  definition.index = Backups->IndexOfName(name);
  if (!Backups->GetBackup(definition.index, definition.record)) {
    streams.error("Es gibt keine Datensicherung \"" + name + "\".");
    const std::string names = Backups->GetNames();
    if (names.empty()) {
      streams.error("Es ist noch keine Datensicherung angelegt.");
    } else {
      streams.error("Vorhandene Datensicherungen:");
      for (const std::string& each : Cells(names)) streams.error("  " + each);
    }
    refusal = kExitUnknownName;
    return std::nullopt;
  }
  // Only a definition read whole is run or checked: without its exclusion lists a run
  // would copy what the user excluded.
  ListFileRead directories = ReadWholeDefinition(definition.index);
  if (directories.failure) {
    streams.error(*directories.failure);
    refusal = kExitFailed;
    return std::nullopt;
  }
  definition.sources = std::move(*directories.lines);
  const std::string& defined = definition.record.Name;
  if (definition.sources.empty()) {
    streams.error("Die Datensicherung \"" + defined +
                  "\" hat keine zu sichernden Verzeichnisse. Es wurde nichts getan.");
    refusal = kExitFailed;
    return std::nullopt;
  }
  // Without a window nobody is asked whether to make a missing target root: it is most
  // often a backup disk that is not mounted, and a check there would find every file
  // missing.
  const std::string root =
      TargetRootOf(RowTargetDirectory(definition.record.Target, definition.sources.front()));
  if (FolderMissing(root)) {
    streams.error("Das Zielverzeichnis " + root +
                  " existiert nicht. Ist der Datenträger nicht eingehängt? Es wurde nichts "
                  "getan.");
    refusal = kExitNotMounted;
    return std::nullopt;
  }
  return definition;
}

// "&Start" with the run dialog's two check boxes off. Whether it stored a new
// last-backup time in the definition goes to stored.
Outcome Backup(const Definition& definition, bool fullChosen, Streams& streams, bool& stored) {
  const tBackup& record = definition.record;
  const bool backedUp = record.LastDate != 0.0;
  const RunStart start =
      PrepareRun(definition.index, record.Target, definition.sources,
                 backedUp ? Backups->GetLastDateText(definition.index) : std::string(),
                 backedUp ? Backups->GetLastTimeText(definition.index) : std::string(), fullChosen);
  if (start.Failure) {
    streams.error(*start.Failure);
    return {kExitFailed};
  }
  streams.line("Sicherung \"" + record.Name +
               "\": " + (start.FullBackup ? "Komplettsicherung" : "Ergänzungssicherung"));
  streams.line("Zu kopierende Dateien: " + (start.FullBackup ? "Alle Dateien" : start.ChangedText));

  ConsoleRunDisplay display(record.Name, DirectoryRows(start.Rows), streams.progress, streams.out,
                            streams.errors);
  BackupRun run(display);
  display.watch(run);
  run.FullBackup = start.FullBackup;
  run.CutOff = BackupCutOff(record.LastDate, record.LastTime);
  run.ExcludedExtensions = start.ExcludedExtensions;
  run.ExcludedFiles = start.ExcludedFiles;
  run.RunBackup();
  if (run.Refusal == RootRefusal::kNotMounted) return {kExitNotMounted};
  // The target root was there a moment ago; the run asked only because it went away.
  if (!display.started()) return {kExitNotMounted};

  Outcome outcome{kExitDone, DataDir() + Backups->GetLogName(definition.index)};
  streams.line(CopiedFilesLine(run.TotalCopied));
  tBackup after;
  Backups->GetBackup(definition.index, after);
  stored = after.LastDate != record.LastDate || after.LastTime != record.LastTime;
  if (stored) return outcome;
  streams.error("Die Zeit der letzten Sicherung wurde nicht gespeichert. Protokoll: " +
                outcome.log);
  outcome.code = kExitFailed;
  return outcome;
}

// "&Sicherung überprüfen"; with complete, "Sicherung &vervollständigen": the count file
// is saved and every missing file copied.
ExitCode Check(const Definition& definition, bool complete, Streams& streams) {
  const tBackup& record = definition.record;
  const CheckStart start = PrepareCheck(definition.index, record.Target, definition.sources);
  if (start.Failure) {
    streams.error(*start.Failure);
    return kExitFailed;
  }
  streams.line("Sicherungsüberprüfung für \"" + record.Name + "\"");

  ConsoleCheckDisplay display(record.Name, DirectoryRows(start.Rows), streams.progress,
                              streams.out);
  BackupCheck check(display);
  display.watch(check);
  check.ExcludedExtensions = start.ExcludedExtensions;
  check.ExcludedFiles = start.ExcludedFiles;
  check.RunCount();
  const bool cancelled = check.CheckCancel == kRunCancelled;
  // The report's second line is then the cancel note.
  if (cancelled) streams.error(check.Report.lines.at(1));
  if (!complete) return display.complete() && !cancelled ? kExitDone : kExitFailed;

  check.SaveCountFile();
  ConsoleCompletionDisplay completionDisplay(streams.progress, streams.out);
  BackupCompletion completion(completionDisplay);
  completionDisplay.watch(completion);
  completion.ExcludedExtensions = start.ExcludedExtensions;
  completion.ExcludedFiles = start.ExcludedFiles;
  completion.FillRows(check.Report);
  completion.AutomaticRun();
  if (completion.Refusal == RootRefusal::kNotMounted) return kExitNotMounted;
  if (completion.CopyStatus == kRunCancelled) streams.error("Der Kopiervorgang wurde abgebrochen.");
  const bool allCopied = completion.CopyStatus == 0 && completion.Rows.empty();
  return display.readable() && allCopied && !cancelled ? kExitDone : kExitFailed;
}

// "Synchronisation starten" of the stored synchronisation of that name. Nobody is asked:
// a missing directory is not made and an empty one not filled (exit code 5 when no pair
// could run for that), and many files go into the trash only with the order's consent.
Outcome Synchronise(const Order& order, Streams& streams) {
  store::SyncStore& syncs = *Synchronisations;
  if (const std::optional<std::string>& failure = syncs.LoadFailure()) {
    streams.error(*failure);
    return {kExitFailed};
  }
  const int index = syncs.IndexOfName(order.name);
  if (index < 0) {
    streams.error("Es gibt keine Synchronisation \"" + order.name + "\".");
    if (syncs.Count() == 0) {
      streams.error("Es ist noch keine Synchronisation angelegt.");
    } else {
      streams.error("Vorhandene Synchronisationen:");
      for (const std::string& name : syncs.Names()) streams.error("  " + name);
    }
    return {kExitUnknownName};
  }
  const store::Synchronisation& sync = syncs.Get(static_cast<size_t>(index));
  streams.line("Synchronisation \"" + sync.name + "\"");
  std::vector<DirectoryRow> pairs;
  for (const store::SyncPair& pair : sync.pairs) pairs.push_back({pair.first, pair.second});
  const std::string log = DataDir() + sync.logFile;

  ConsoleSyncDisplay display(std::move(pairs), streams.progress, streams.out, streams.errors);
  SyncRun run(display, syncs);
  display.watch(run);
  run.MassTrashConfirmed = order.confirmTrash;
  run.RunSync(static_cast<size_t>(index));
  if (run.PairsWalked == 0 && run.DirectoryMissing) return {kExitNotMounted};
  if (!display.started()) return {kExitFailed};
  streams.line(CopiedFilesLine(run.TotalCopied));
  if (run.TotalTrashed > 0)
    streams.line(
        IntText(run.TotalTrashed) + " " +
        std::string(shared::ForCount(run.TotalTrashed, "Eintrag wurde", "Einträge wurden")) +
        " in den Papierkorb verschoben.");
  return {run.RunStatus == 0 && run.ErrorsReported == 0 ? kExitDone : kExitFailed, log};
}

// "Dateien &wiederherstellen" without a window: what the source directories lack (below
// the paths) back to its places, or the backup (below the paths) into a folder; with
// list, only the files that would come back, and nothing changed.
Outcome Restore(const Definition& definition, const Order& order, Streams& streams) {
  const tBackup& record = definition.record;
  const CheckStart start = PrepareCheck(definition.index, record.Target, definition.sources);
  if (start.Failure) {
    streams.error(*start.Failure);
    return kExitFailed;
  }
  ConsoleRestoreDisplay search(record.Name, DirectoryRows(start.Rows), streams.progress,
                               streams.out);
  ConsoleCompletionDisplay copies(streams.progress, streams.out);
  Restoration restoration(search, copies);
  search.watch(restoration);
  copies.watch(restoration);
  restoration.Target = record.Target;
  restoration.ExcludedExtensions = start.ExcludedExtensions;
  restoration.ExcludedFiles = start.ExcludedFiles;
  const std::vector<RowPlace> places = restoration.Places();
  const bool noBackup = std::all_of(places.begin(), places.end(), [](const RowPlace& place) {
    return place.state == RowPlace::State::kBackupMissing;
  });
  if (FolderMissing(record.Target) || noBackup) {
    streams.error("Im Ziel " + record.Target + " liegt keine Sicherung von \"" + record.Name +
                  "\" (ist der Datenträger nicht eingehängt?). Es wurde nichts wiederhergestellt.");
    return kExitNotMounted;
  }

  std::vector<BackupPick> picks;
  for (const std::string& path : order.paths) {
    std::string failure;
    const std::optional<BackupPick> pick = restoration.PickOf(path, failure);
    if (!pick) {
      streams.error(failure);
      return kExitFailed;
    }
    picks.push_back(*pick);
  }
  // A pick that cannot go to its place, or a folder that cannot take the backup, has
  // been named on the error stream.
  if (!(order.into.empty() ? restoration.Search(picks) : restoration.SearchInto(picks, order.into)))
    return kExitFailed;
  const std::vector<std::string> summary = restoration.Summary();
  streams.line(summary.at(0));
  for (size_t i = 2; i < summary.size(); ++i) streams.error(summary[i]);
  bool whole = summary.size() == 2 && !restoration.Cancelled();
  if (order.command == Command::kList) {
    for (const CompletionRow& row : restoration.Rows)
      for (const RowFile& file : row.files) streams.line(row.target + row.relative + file.name);
    streams.line(summary[1]);
    return whole ? kExitDone : kExitFailed;
  }

  streams.line(summary[1]);
  // The restore writes its log; nothing to restore writes none.
  const std::string log =
      restoration.Rows.empty() ? std::string() : DataDir() + RestoreLogName(record.Name);
  if (!restoration.Rows.empty()) restoration.RestoreAll(false);
  for (const std::string& kept : restoration.Kept) streams.line("Nicht ersetzt: " + kept);
  for (const std::string& message : restoration.Messages) streams.error(message);
  streams.line(RestoredFilesLine(restoration.TotalCopied));
  if (!restoration.Messages.empty() || !restoration.Kept.empty())
    streams.error("Protokoll: " + log);
  // A row left ticked was not restored whole.
  whole = whole && restoration.Messages.empty() && restoration.Kept.empty() &&
          !restoration.Cancelled() &&
          std::none_of(restoration.Rows.begin(), restoration.Rows.end(),
                       [](const CompletionRow& row) { return row.ticked; });
  return {whole ? kExitDone : kExitFailed, log};
}

// An order on the definition it names.
Outcome CarryOnDefinition(const Order& order, Streams& streams, bool& changed) {
  ExitCode refusal = kExitFailed;
  const std::optional<Definition> definition = FindDefinition(order.name, streams, refusal);
  if (!definition) return {refusal};
  CurrentBackup = definition->index;
  if (order.command == Command::kBackup) return Backup(*definition, order.full, streams, changed);
  if (order.command == Command::kRestore || order.command == Command::kList)
    return Restore(*definition, order, streams);
  return {Check(*definition, order.command == Command::kComplete, streams)};
}

// Carries out an order on the open stores; changed: the definitions are to be saved.
Outcome Carry(const Order& order, Streams& streams, bool& changed) {
  switch (order.command) {
    case Command::kBackup:
    case Command::kCheck:
    case Command::kComplete:
    case Command::kRestore:
    case Command::kList:
      return CarryOnDefinition(order, streams, changed);
    case Command::kSync:
      return Synchronise(order, streams);
  }
  return {kExitUsage};
}

}  // namespace

Subject SubjectOf(const Order& order) {
  using desktop::UnitName;
  switch (order.command) {
    case Command::kBackup:
      return {"sichern", order.name, "Sicherung \"" + order.name + "\"",
              UnitName(desktop::kBackupTemplate, order.name, "service")};
    case Command::kCheck:
      return {"ueberpruefen", order.name, "Überprüfung \"" + order.name + "\"", std::string()};
    case Command::kComplete:
      return {"vervollstaendigen", order.name, "Vervollständigung \"" + order.name + "\"",
              std::string()};
    case Command::kSync:
      return {"synchronisieren", order.name, "Synchronisation \"" + order.name + "\"",
              UnitName(desktop::kSyncTemplate, order.name, "service")};
    case Command::kRestore:
      return {"wiederherstellen", order.name, "Wiederherstellung \"" + order.name + "\"",
              std::string()};
    case Command::kList:
      return {"liste", order.name, "Liste der Wiederherstellung \"" + order.name + "\"",
              std::string()};
  }
  return {};
}

Outcome Execute(const Order& order, std::ostream& out, std::ostream& errors, int columns) {
  ProgressLine progress(out, columns);
  Streams streams{progress, out, errors};
  ConsolePresenter presenter(progress, errors);
  shared::SetBoxPresenter(&presenter);
  CatchStopSignals();

  Outcome outcome;
  if (const std::optional<StoresRefusal> refusal = TryOpenStores()) {
    // The windows' text names neither the folder nor what became of the order.
    streams.error(refusal->inUse
                      ? "Ein anderes Arkivo benutzt gerade das Datenverzeichnis " + DataDir() +
                            " (mit Fenster oder ohne). Es wurde nichts "
                            "getan."
                      : refusal->text);
    outcome.code = refusal->inUse ? kExitInUse : kExitFailed;
  } else {
    bool changed = false;
    try {
      outcome = Carry(order, streams, changed);
    } catch (const std::exception& failure) {
      streams.error(std::string("Unerwarteter Fehler: ") + failure.what());
      outcome.code = kExitFailed;
    }
    if (const std::optional<std::string> failure = CloseStoresKeepingSettings(changed)) {
      streams.error(*failure);
      if (outcome.code == kExitDone) outcome.code = kExitFailed;
    }
  }
  shared::SetBoxPresenter(nullptr);
  if (const int signal = StopSignal()) outcome.code = kExitBySignal + signal;
  return outcome;
}

}  // namespace cli
