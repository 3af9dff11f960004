// The fault table: every operation of the engine, the store and the cleaner, run on a
// small tree while one family of file calls fails. Each family the operation calls is
// failed as a failing disk would (EIO, ENOSPC and EACCES, every call from the first, a
// middle or the last one on) and as a passing error would (EIO and EINTR, the
// interrupted call of a slow network file system, at each call in turn, only there;
// ENOSPC and EACCES once at a middle call). No call moves more than a chunk and the tree
// holds a file of several chunks, so faults also hit the middle of a file; the
// operations that copy content run once more with the fast copy refused (as between two
// file systems), so that faults meet its fallback, pread and pwrite, too. Whatever
// fails, the user's files stay whole and the outcome says what happened:
// - nothing outside what the operation may change is touched, in the sources, beside
//   the target, in the data directory;
// - no file is torn under its final name: every file is as it was before or exactly
//   what the run without faults made of it; a run or a completion never deletes or
//   alters an old copy it does not replace;
// - no temporary file is left behind;
// - an outcome short of the run without faults is reported (an error line, a code, a
//   box) and stores no new last-backup time; a run that reports an error never stores
//   one. An outcome equal to the run without faults may report success: a failed
//   call that the code recovered from (a clone that falls back to a copy) loses
//   nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <set>

#include "tests/faults/faultrun.h"
#include "tests/faults/faulttree.h"
#include "tests/support/tempdir.h"

namespace faults {
namespace {

enum class Operation { kRunFull, kRunSupplementary, kCheck, kComplete, kClean, kSave };

struct Case {
  Operation operation;
  std::string family;
  bool fastCopyRefused = false;
};

const char* DriverName(Operation operation) {
  switch (operation) {
    case Operation::kRunFull:
      return "run-full";
    case Operation::kRunSupplementary:
      return "run-supplementary";
    case Operation::kCheck:
      return "check";
    case Operation::kComplete:
      return "complete";
    case Operation::kClean:
      return "clean";
    case Operation::kSave:
      return "save";
  }
  return "";
}

// The families of calls each operation makes on the tree (a run without faults
// counts them: a family missing there means the library no longer sees the calls).
std::vector<Case> AllCases() {
  const std::vector<std::pair<Operation, std::vector<std::string>>> table = {
      {Operation::kRunFull,
       {"opendir", "readdir", "stat", "open", "read", "write", "copy", "clone", "sync", "rename",
        "link", "mkdir", "close", "attrs"}},
      {Operation::kRunSupplementary,
       {"opendir", "readdir", "stat", "open", "read", "write", "copy", "clone", "sync", "rename",
        "link", "mkdir", "close", "attrs"}},
      {Operation::kCheck,
       {"opendir", "readdir", "stat", "open", "write", "sync", "rename", "close", "attrs"}},
      {Operation::kComplete,
       {"opendir", "readdir", "stat", "open", "read", "copy", "clone", "rename", "link", "mkdir",
        "close", "attrs"}},
      {Operation::kClean,
       {"readdir", "stat", "open", "read", "write", "sync", "rename", "unlink", "close", "attrs"}},
      {Operation::kSave, {"stat", "open", "read", "write", "sync", "rename", "close", "attrs"}},
  };
  // The operations that copy content, with the fast copy and the clone refused: the
  // families of their fallback.
  const std::vector<std::pair<Operation, std::vector<std::string>>> withoutFastCopy = {
      {Operation::kRunFull, {"read", "write"}},
      {Operation::kRunSupplementary, {"read", "write"}},
      {Operation::kComplete, {"read", "write"}},
  };
  std::vector<Case> cases;
  for (const auto& [operation, families] : table)
    for (const std::string& family : families) cases.push_back({operation, family});
  for (const auto& [operation, families] : withoutFastCopy)
    for (const std::string& family : families) cases.push_back({operation, family, true});
  return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << DriverName(c.operation) << " " << c.family
       << (c.fastCopyRefused ? " without the fast copy" : "");
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(DriverName(info.param.operation)) + "_" + info.param.family +
                     (info.param.fastCopyRefused ? "_without_fast_copy" : "");
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// What the library does in every run of the case, with faults and without: no call moves
// more than a chunk; the fast copy and the clone are refused where the case says so.
std::vector<std::string> LibrarySettings(const Case& c) {
  std::vector<std::string> settings{"FAULT_CHUNK=" + std::to_string(kChunk)};
  if (c.fastCopyRefused) settings.push_back("FAULT_REFUSE=copy,clone");
  return settings;
}

// The files the operation may change; everything else in the tree stays as it was.
std::vector<std::string> Area(Operation operation) {
  switch (operation) {
    case Operation::kRunFull:
    case Operation::kRunSupplementary:
      return {kTarget, std::string(kData) + "/Test.log"};
    case Operation::kCheck:
      return {std::string(kData) + "/Test.cou"};
    case Operation::kComplete:
      return {kTarget};
    case Operation::kClean:
      return {kClean, std::string(kData) + "/fegro.dat"};
    case Operation::kSave:
      return {kStore};
  }
  return {};
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return Contains(text, part); });
}

// Two states of one entry are the same: kind and permissions, and for a file or a
// link content and last-write time (a directory's time changes with its entries).
bool Same(const Node& a, const Node& b) {
  if (a.kind != b.kind || a.mode != b.mode) return false;
  return a.kind == 'd' || (a.content == b.content && a.modified == b.modified);
}

// A decimal number as the driver printed it; -1 for anything else.
long Number(const std::string& text) {
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  return digits ? std::stol(text) : -1;
}

const Node* Find(const Snapshot& snapshot, const std::string& path) {
  const auto found = snapshot.find(path);
  return found == snapshot.end() ? nullptr : &found->second;
}

// What went wrong in one faulted run, one text per broken rule.
using Violations = std::vector<std::string>;

class FaultTable : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    // A memory file system keeps the table fast: its flushes cost nothing.
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  }

  void SetUp() override {
    operation_ = GetParam().operation;
    tree_ = dir_ / "tree";
    if (operation_ == Operation::kComplete) WriteCompletionRows();
  }

  // A fresh tree at the same place, so that paths and call counts repeat.
  void Rebuild() const {
    RemoveTree(tree_);
    ASSERT_EQ(mkdir(tree_.c_str(), 0755), 0);
    BuildFaultTree(tree_);
  }

  DriverOutcome Run(const std::optional<Fault>& fault, bool leakCheck = true) {
    std::vector<std::string> arguments{DriverName(operation_), tree_};
    if (operation_ == Operation::kComplete) arguments.push_back(dir_ / "rows");
    return driver_.Run(arguments, tree_, fault, leakCheck);
  }

  // The rows of a check without faults, which every completion of the case works on.
  void WriteCompletionRows() {
    Rebuild();
    const DriverOutcome check = driver_.Run({"check", tree_}, tree_, std::nullopt);
    std::ofstream rows(dir_ / "rows");
    for (const auto& line : check.Lines("missing")) {
      for (size_t i = 0; i < line.size(); ++i) rows << (i ? "\t" : "") << line[i];
      rows << '\n';
    }
    ASSERT_FALSE(check.Lines("missing").empty()) << check.output << check.errors;
  }

  Violations Judge(const Snapshot& before, const DriverOutcome& outcome,
                   const Snapshot& after) const;
  Violations JudgeRun(const Snapshot& before, const DriverOutcome& outcome,
                      const Snapshot& after) const;
  Violations JudgeCheck(const Snapshot& before, const DriverOutcome& outcome,
                        const Snapshot& after) const;
  Violations JudgeCompletion(const Snapshot& before, const DriverOutcome& outcome,
                             const Snapshot& after) const;
  Violations JudgeClean(const Snapshot& before, const DriverOutcome& outcome,
                        const Snapshot& after) const;
  Violations JudgeSave(const Snapshot& before, const DriverOutcome& outcome,
                       const Snapshot& after) const;

  TempDir dir_;
  DriverServer driver_{dir_.path(), LibrarySettings(GetParam())};
  std::string tree_;
  Operation operation_ = Operation::kRunFull;
  // The run without faults: its outcome and the tree it left.
  DriverOutcome reference_;
  Snapshot expected_;
};

// Rules of every operation: the driver ends normally, nothing outside the operation's
// area changes, no temporary file is left.
Violations FaultTable::Judge(const Snapshot& before, const DriverOutcome& outcome,
                             const Snapshot& after) const {
  Violations violations;
  if (outcome.exitCode != 0)
    violations.push_back("the driver ended with " + std::to_string(outcome.exitCode) + ": " +
                         outcome.errors);
  const std::vector<std::string> area = Area(operation_);
  const Snapshot outsideBefore = Outside(before, area), outsideAfter = Outside(after, area);
  for (const auto& [path, node] : outsideBefore) {
    const Node* now = Find(outsideAfter, path);
    if (!now || !Same(node, *now)) violations.push_back("touched outside its area: " + path);
  }
  for (const auto& [path, node] : outsideAfter)
    if (!Find(outsideBefore, path)) violations.push_back("made outside its area: " + path);
  for (const auto& [path, node] : after)
    if (IsTemporaryName(path) && !Find(before, path))
      violations.push_back("temporary file left: " + path);

  Violations own;
  switch (operation_) {
    case Operation::kRunFull:
    case Operation::kRunSupplementary:
      own = JudgeRun(before, outcome, after);
      break;
    case Operation::kCheck:
      own = JudgeCheck(before, outcome, after);
      break;
    case Operation::kComplete:
      own = JudgeCompletion(before, outcome, after);
      break;
    case Operation::kClean:
      own = JudgeClean(before, outcome, after);
      break;
    case Operation::kSave:
      own = JudgeSave(before, outcome, after);
      break;
  }
  violations.insert(violations.end(), own.begin(), own.end());
  return violations;
}

// The target holds old copies or exact copies; whether it holds everything the run
// without faults copied decides what the run may claim.
Violations FaultTable::JudgeRun(const Snapshot& before, const DriverOutcome& outcome,
                                const Snapshot& after) const {
  Violations violations;
  const Snapshot targetBefore = Below(before, kTarget), targetAfter = Below(after, kTarget);
  for (const auto& [path, node] : targetBefore)
    if (node.kind != 'd' && !Find(targetAfter, path))
      violations.push_back("old copy deleted: " + path);
  for (const auto& [path, node] : targetAfter) {
    const Node* old = Find(targetBefore, path);
    const Node* copy = Find(expected_, path);
    if ((!old || !Same(*old, node)) && (!copy || !Same(*copy, node)))
      violations.push_back("neither the old copy nor an exact copy: " + path);
  }
  bool complete = true;
  for (const auto& [path, node] : Below(expected_, kTarget)) {
    const Node* now = Find(targetAfter, path);
    complete = complete && now && Same(node, *now);
  }

  const std::string logPath = std::string(kData) + "/Test.log";
  const Node* log = Find(after, logPath);
  const Node* oldLog = Find(before, logPath);
  const bool logReplaced = log && oldLog && log->content != oldLog->content;
  const std::vector<std::string> boxes = outcome.Boxes();
  if (logReplaced &&
      (!log->content.starts_with("Datensicherung \"Test\" am 17.05.2024 um 09:05 Uhr.\r\n") ||
       !(log->content.ends_with(" Dateien wurden kopiert.\r\n") ||
         log->content.ends_with(" Datei wurde kopiert.\r\n"))))
    violations.push_back("log torn");
  // Not written: the run did not start (the target question) or the log failed.
  if (!logReplaced && boxes.empty()) violations.push_back("the log was not written and no box");

  const bool stored = outcome.Value("stored") != "none";
  const bool errorsLogged = logReplaced && Contains(log->content, "Folgende Fehler");
  const bool successLogged = logReplaced && Contains(log->content, "keine Fehler aufgetreten");
  if (!complete && (stored || successLogged))
    violations.push_back(std::string("files missed, yet ") +
                         (stored ? "a new last-backup time stored" : "the log says no error"));
  if (!complete && !errorsLogged && boxes.empty())
    violations.push_back("files missed and nothing reported");
  if (errorsLogged && stored) violations.push_back("errors logged, yet a new time stored");
  return violations;
}

// The check changes nothing but its count file, and never reports fewer missing files
// than there are without saying that it could not read something.
Violations FaultTable::JudgeCheck(const Snapshot& before, const DriverOutcome& outcome,
                                  const Snapshot& after) const {
  Violations violations;
  const long total = Number(outcome.Value("total"));
  const long expectedTotal = Number(reference_.Value("total"));
  std::vector<std::string> report;
  for (const auto& line : outcome.Lines("report")) report.push_back(line.size() > 1 ? line[1] : "");
  // Each row shows at least the files the run without faults found missing, or says
  // that it could not read something: "?? " before its count (a directory it could not
  // read), "Nicht gefunden" (its source directory could not be looked at).
  const auto rows = outcome.Lines("row"), expectedRows = reference_.Lines("row");
  for (size_t i = 0; i < expectedRows.size(); ++i) {
    const std::string shown = i < rows.size() && rows[i].size() > 2 ? rows[i][2] : "";
    const std::string expected = expectedRows[i][2];
    if (shown.starts_with("??") || shown == "Nicht gefunden" || Number(shown) >= Number(expected))
      continue;
    violations.push_back("row " + std::to_string(i + 1) + " shows \"" + shown + "\" missing, " +
                         expected + " are, and nothing unread");
  }
  if (total < expectedTotal && !AnyContains(report, "konnte nicht gelesen werden") &&
      !AnyContains(report, "existiert nicht"))
    violations.push_back("reports " + std::to_string(total) + " missing instead of " +
                         std::to_string(expectedTotal) + " and nothing unread");
  if (outcome.Value("complete") == "1") violations.push_back("shows an incomplete backup complete");
  if (report.empty() || report.back() != "Summe: " + std::to_string(total))
    violations.push_back("the sum line does not give the total");

  const std::string countPath = std::string(kData) + "/Test.cou";
  const Node* count = Find(after, countPath);
  const Node* oldCount = Find(before, countPath);
  const bool saved = count && oldCount && count->content != oldCount->content;
  if (saved && (!Contains(count->content, "Dateiz\xE4hlung \"Test\" am 17.05.2024") ||
                !count->content.ends_with("Summe: " + std::to_string(total) + "\r\n")))
    violations.push_back("count file torn");
  if (!saved && !AnyContains(outcome.Boxes(), "Zähldatei"))
    violations.push_back("the count file was not saved and no box says so");
  return violations;
}

// The completion only adds exact copies; what it leaves missing it reports.
Violations FaultTable::JudgeCompletion(const Snapshot& before, const DriverOutcome& outcome,
                                       const Snapshot& after) const {
  Violations violations;
  const Snapshot targetBefore = Below(before, kTarget), targetAfter = Below(after, kTarget);
  for (const auto& [path, node] : targetBefore) {
    const Node* now = Find(targetAfter, path);
    if (!now || !Same(node, *now)) violations.push_back("existing file touched: " + path);
  }
  bool complete = true;
  for (const auto& [path, node] : Below(expected_, kTarget)) {
    const Node* now = Find(targetAfter, path);
    complete = complete && now && Same(node, *now);
  }
  for (const auto& [path, node] : targetAfter) {
    const Node* copy = Find(expected_, path);
    if (!Find(targetBefore, path) && (!copy || !Same(*copy, node)))
      violations.push_back("not an exact copy: " + path);
  }
  const std::string status = outcome.Value("copystatus");
  if (!complete && status == "0") violations.push_back("files left missing, yet status 0");
  if (status != "0" && outcome.Boxes().empty())
    violations.push_back("status " + status + " and no box");
  return violations;
}

// The cleaner deletes only below its folder, changes nothing it keeps, and its count
// shows how many files are left or that it cannot tell.
Violations FaultTable::JudgeClean(const Snapshot& before, const DriverOutcome& outcome,
                                  const Snapshot& after) const {
  Violations violations;
  const Snapshot cleanBefore = Below(before, kClean), cleanAfter = Below(after, kClean);
  long left = 0;
  for (const auto& [path, node] : cleanAfter) {
    const Node* old = Find(cleanBefore, path);
    if (!old) violations.push_back("made in the cleaned folder: " + path);
    if (node.kind != 'd') {
      ++left;
      if (old && !Same(*old, node)) violations.push_back("changed, not deleted: " + path);
    }
  }
  const auto rows = outcome.Lines("row");
  const std::string listPath = std::string(kData) + "/fegro.dat";
  const Node* list = Find(after, listPath);
  if (outcome.Value("listfile") == "unreadable") {
    // Shown as unreadable: nothing is emptied and the list is not saved over.
    if (cleanAfter.size() != cleanBefore.size())
      violations.push_back("deleted although the list could not be read");
    if (!list || list->content != Find(before, listPath)->content)
      violations.push_back("fegro.dat saved over although it could not be read");
    return violations;
  }
  // The count is the number of files left, or "?" when the folder could not be read
  // whole; then a logged line names the folder.
  if (rows.size() != 1 || rows[0].size() != 4) {
    violations.push_back("the listed folder's row is missing");
  } else if (rows[0][3] == "?") {
    if (!Contains(outcome.errors, rows[0][2] + ": "))
      violations.push_back("the count shows \"?\" and nothing logged names the folder");
  } else if (rows[0][3] != std::to_string(left)) {
    violations.push_back("the count shows " + rows[0][3] + " files, " + std::to_string(left) +
                         " are left");
  }

  const Node* oldList = Find(before, listPath);
  const Node* savedList = Find(expected_, listPath);
  const bool listSaved = list && savedList && list->content == savedList->content;
  if (!listSaved && !(list && oldList && list->content == oldList->content))
    violations.push_back("fegro.dat torn or gone");
  if (!listSaved && !Contains(outcome.errors, "fegro.dat"))
    violations.push_back("fegro.dat not saved and nothing logged");
  return violations;
}

// Each data file is the old one or the new one whole; one that is not new has its
// failure reported, naming it.
Violations FaultTable::JudgeSave(const Snapshot& before, const DriverOutcome& outcome,
                                 const Snapshot& after) const {
  Violations violations;
  const bool started = outcome.Value("start") == "ok";
  std::vector<std::string> reports = outcome.Boxes();
  for (const char* kind : {"lists", "log", "close"})
    for (const auto& line : outcome.Lines(kind))
      if (line.size() > 1) reports.push_back(line[1]);
  for (const char* name : {"arkivo.dat", "arkivo.ini", "Test.lst", "Test.ext", "Test.dat",
                           "extens.dat", "Test.log", "Test.cou"}) {
    const std::string path = std::string(kStore) + "/" + name;
    const Node* now = Find(after, path);
    const Node* old = Find(before, path);
    const Node* saved = Find(expected_, path);
    const bool isOld = old ? now && now->content == old->content && now->mode == old->mode : !now;
    const bool isNew = now && saved && now->content == saved->content && now->mode == saved->mode;
    if (!isOld && !isNew) violations.push_back(std::string("torn: ") + name);
    if (!started && !isOld)
      violations.push_back(std::string("saved after a failed start: ") + name);
    if (started && !isNew && !AnyContains(reports, name))
      violations.push_back(std::string("not saved and not reported: ") + name);
  }
  return violations;
}

std::string Describe(const Fault& fault, const DriverOutcome& outcome) {
  std::string text = fault.family + " " + fault.error + " from call " + std::to_string(fault.nth) +
                     (fault.once ? " once" : " on");
  for (const std::string& failed : outcome.faults) {
    text += "\n    failed: " + failed;
    if (fault.once || &failed - outcome.faults.data() >= 2) break;
  }
  return text;
}

TEST_P(FaultTable, KeepsFilesWholeAndReportsFailures) {
  const std::string& family = GetParam().family;
  Rebuild();
  const Snapshot pristine = TakeSnapshot(tree_);
  reference_ = Run(std::nullopt);
  expected_ = TakeSnapshot(tree_);
  ASSERT_EQ(reference_.exitCode, 0) << reference_.errors;
  const long calls = reference_.calls[family];
  ASSERT_GT(calls, 0) << "the library sees no " << family << " call of the operation";
  // The run without faults itself keeps every rule.
  const Violations clean = Judge(pristine, reference_, expected_);
  ASSERT_TRUE(clean.empty()) << ::testing::PrintToString(clean) << "\n" << reference_.output;

  // A failing disk: every call from the first, a middle or the last one on fails. A
  // passing error: each call in turn fails once.
  const long middle = (calls + 1) / 2;
  const std::set<long> positions{1, middle, calls};
  std::vector<Fault> faults;
  for (const char* error : {"EIO", "ENOSPC", "EACCES"})
    for (long nth : positions) faults.push_back({family, error, nth, false});
  for (const char* error : {"EIO", "EINTR"})
    for (long nth = 1; nth <= calls; ++nth) faults.push_back({family, error, nth, true});
  for (const char* error : {"ENOSPC", "EACCES"}) faults.push_back({family, error, middle, true});
  for (const Fault& fault : faults) {
    Rebuild();
    const Snapshot before = TakeSnapshot(tree_);
    // The sweeps of passing errors leave leaks to the other runs: looking for them costs
    // as much as the run in the sanitizer build.
    const bool sweep = fault.once && (fault.error == "EIO" || fault.error == "EINTR");
    const DriverOutcome outcome = Run(fault, !sweep);
    const Snapshot after = TakeSnapshot(tree_);
    Violations violations = Judge(before, outcome, after);
    if (outcome.injected < 1 || (fault.once && outcome.injected != 1))
      violations.push_back("the library failed " + std::to_string(outcome.injected) + " calls");
    if (!violations.empty()) {
      std::string text;
      for (const std::string& violation : violations) text += "\n  " + violation;
      ADD_FAILURE() << Describe(fault, outcome) << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultTable, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace faults
