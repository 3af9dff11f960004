/*
 * Runs programs under the preloaded fault library and gathers their exit code, output and the
 * library's report into one outcome. A program is either started for a single run, with the fault
 * settings in its environment, or the driver is started once as a server and gets the same
 * settings in a job line over a pipe. Both ways use fixed file names in the scratch directory, so
 * runs that share one must follow one another. The snapshot functions record a directory tree as a
 * map from relative path to node, which can be narrowed to some paths or cleared of them.
 */
#include "tests/faults/faultrun.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>

extern char** environ;

namespace faults {

namespace {

// A file that cannot be opened gives an empty string, so a report that was never written reads as
// one without entries.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  // getline drops an empty last field, so it is put back: "a" and a separator give "a" and "". An
  // empty text gives no parts.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// The test's own environment for a program under the library; a sanitizer build of the
// program is told that its runtime need not come first, since the library does.
std::vector<std::string> PreloadEnvironment() {
  std::vector<std::string> environment;
  std::string asanOptions = "verify_asan_link_order=0";
  for (char** variable = environ; *variable; ++variable) {
    const std::string text = *variable;
    // Settings inherited from the caller would otherwise mix with those of this run.
    if (text.starts_with("FAULT_") || text.starts_with("LD_PRELOAD=")) continue;
    // Inherited options are kept in front, so the one added here comes last and prevails: "x=1"
    // becomes "x=1:verify_asan_link_order=0". The 13 is the length of "ASAN_OPTIONS=".
    if (text.starts_with("ASAN_OPTIONS="))
      asanOptions = text.substr(13) + ":" + asanOptions;
    else
      environment.push_back(text);
  }
  environment.push_back("ASAN_OPTIONS=" + asanOptions);
  environment.push_back(std::string("LD_PRELOAD=") + FAULT_LIBRARY);
  return environment;
}

// The library's variables.
std::vector<std::string> FaultVariables(const std::string& below, const std::optional<Fault>& fault,
                                        const std::string& report) {
  std::vector<std::string> variables{"FAULT_BELOW=" + below, "FAULT_REPORT=" + report};
  // Without a fault the library still gets the folder and the report path, so it counts calls and
  // fails none.
  if (fault) {
    variables.push_back("FAULT_CALLS=" + fault->family);
    variables.push_back("FAULT_ERRNO=" + fault->error);
    variables.push_back("FAULT_NTH=" + std::to_string(fault->nth));
    variables.push_back(std::string("FAULT_ONCE=") + (fault->once ? "1" : "0"));
  }
  return variables;
}

// The pointers borrow from the texts, which must outlive their use and stay unchanged. The null at
// the end marks the end of the list for posix_spawn.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with its standard output and error going to the descriptors or
// files given; -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int input, int output, const std::string& outputPath, const std::string& errorsPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A negative input leaves the child the standard input of the test. The duplicate made here
  // stays open in the program even when the original descriptor is marked close-on-exec.
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
  // A descriptor takes precedence; outputPath is used only when output is negative.
  if (output >= 0)
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t child = -1;
  std::vector<char*> arguments = Pointers(argv), variables = Pointers(environment);
  const int spawned =
      posix_spawn(&child, argv[0].c_str(), &actions, nullptr, arguments.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number instead of setting errno, and child holds a process only
  // when that is 0.
  return spawned == 0 ? child : -1;
}

int WaitFor(pid_t child) {
  int status = 0;
  // A signal to the test can interrupt the wait; the child is still running then, so it is waited
  // for again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReadOutcome(const std::string& outputPath, const std::string& errorsPath,
                 const std::string& reportPath, DriverOutcome& outcome) {
  outcome.output = ReadWhole(outputPath);
  outcome.errors = ReadWhole(errorsPath);
  for (const std::string& line : Split(outcome.output, '\n'))
    if (!line.empty()) outcome.lines.push_back(Split(line, '\t'));
  // Each report line is a key, a blank and a value, cut at the first blank only: "fault open
  // /t/in/b" adds the fault "open /t/in/b", and "open 3" sets the count of "open" to 3. The empty
  // piece after the last newline has no blank and is skipped.
  for (const std::string& line : Split(ReadWhole(reportPath), '\n')) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "fault")
      outcome.faults.push_back(value);
    else if (key == "injected")
      outcome.injected = std::stol(value);
    else
      outcome.calls[key] = std::stol(value);
  }
}

}  // namespace

std::vector<std::vector<std::string>> DriverOutcome::Lines(const std::string& first) const {
  std::vector<std::vector<std::string>> found;
  for (const auto& line : lines)
    if (!line.empty() && line[0] == first) found.push_back(line);
  return found;
}

// Takes the first line that has a second field. A missing line and an empty value both give an
// empty string; Lines tells them apart.
std::string DriverOutcome::Value(const std::string& first) const {
  for (const auto& line : lines)
    if (line.size() > 1 && line[0] == first) return line[1];
  return std::string();
}

std::vector<std::string> DriverOutcome::Boxes() const {
  std::vector<std::string> texts;
  for (const auto& line : Lines("box"))
    if (line.size() == 4) texts.push_back(line[3]);
  return texts;
}

DriverOutcome RunUnderFaults(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& below, const std::optional<Fault>& fault,
                             const std::string& scratch, const std::vector<std::string>& settings) {
  const std::string outputPath = scratch + "/program.out", errorsPath = scratch + "/program.err",
                    reportPath = scratch + "/program.report";
  // Spawn truncates the two output files but not the report; a program that ended before writing
  // one would otherwise seem to have the counts of the run before.
  unlink(reportPath.c_str());
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = PreloadEnvironment();
  for (const std::string& variable : FaultVariables(below, fault, reportPath))
    environment.push_back(variable);
  environment.insert(environment.end(), settings.begin(), settings.end());
  DriverOutcome outcome;
  const pid_t child = Spawn(argv, environment, -1, -1, outputPath, errorsPath);
  if (child < 0) {
    outcome.errors = "cannot start " + program;
    return outcome;
  }
  outcome.exitCode = WaitFor(child);
  ReadOutcome(outputPath, errorsPath, reportPath, outcome);
  return outcome;
}

// The constructor reports no failure itself: when the driver could not be started, pid_ is -1 and
// Run answers with an error text.
DriverServer::DriverServer(const std::string& scratch, std::vector<std::string> settings)
    : scratch_(scratch), settings_(std::move(settings)) {
  int jobs[2], answers[2];
  // Close-on-exec keeps the test's ends out of the driver. If the driver held the writing end of
  // its own job pipe, it would never see the end of its input.
  if (pipe2(jobs, O_CLOEXEC) != 0) return;
  if (pipe2(answers, O_CLOEXEC) != 0) {
    close(jobs[0]);
    close(jobs[1]);
    return;
  }
  // Each job looks for leaks itself, or not (Run).
  std::vector<std::string> environment = PreloadEnvironment();
  for (std::string& variable : environment)
    if (variable.starts_with("ASAN_OPTIONS=")) variable += ":leak_check_at_exit=0";
  pid_ =
      Spawn({FAULT_DRIVER, "serve"}, environment, jobs[0], answers[1], "", scratch + "/server.err");
  // The test gives up the driver's ends. With its own copy of answers[1] open, reading from a
  // driver that has died would block instead of finding the end.
  close(jobs[0]);
  close(answers[1]);
  toDriver_ = jobs[1];
  fromDriver_ = answers[0];
}

// Closing the job pipe ends the driver's reading loop, so it must come before the wait, which
// would otherwise not return.
DriverServer::~DriverServer() {
  if (toDriver_ >= 0) close(toDriver_);
  if (fromDriver_ >= 0) close(fromDriver_);
  if (pid_ > 0) WaitFor(pid_);
}

// Sends one job and blocks until its answer, so jobs run one at a time. Tabs separate the fields
// and a newline ends the job, so no path, setting or argument may contain either.
DriverOutcome DriverServer::Run(const std::vector<std::string>& arguments, const std::string& below,
                                const std::optional<Fault>& fault, bool leakCheck) {
  const std::string outputPath = scratch_ + "/driver.out", errorsPath = scratch_ + "/driver.err",
                    reportPath = scratch_ + "/driver.report";
  unlink(reportPath.c_str());
  // The order is the one the driver expects: output file, error file, leak flag, NAME=value
  // settings, "--", then the operation and its arguments, such as "check" and the tree.
  std::string job = outputPath + "\t" + errorsPath + (leakCheck ? "\t1" : "\t0");
  for (const std::string& variable : FaultVariables(below, fault, reportPath))
    job += "\t" + variable;
  for (const std::string& setting : settings_) job += "\t" + setting;
  job += "\t--";
  for (const std::string& argument : arguments) job += "\t" + argument;
  job += "\n";

  DriverOutcome outcome;
  if (pid_ < 0 || write(toDriver_, job.data(), job.size()) != static_cast<ssize_t>(job.size())) {
    outcome.errors = "the driver does not take jobs";
    return outcome;
  }
  std::string answer;
  char c;
  while (read(fromDriver_, &c, 1) == 1 && c != '\n') answer += c;
  // A driver that has ended closes the pipe, which leaves the answer empty or cut short; its own
  // error file then tells more.
  if (!answer.starts_with("done ")) {
    outcome.errors = "the driver gave no answer: " + ReadWhole(scratch_ + "/server.err");
    return outcome;
  }
  // The number follows the five characters of "done ", so "done 1" gives 1; -1 stands for a job
  // that did not end normally. The driver answers after the job's process has ended, so its files
  // are complete by now.
  outcome.exitCode = std::stoi(answer.substr(5));
  ReadOutcome(outputPath, errorsPath, reportPath, outcome);
  return outcome;
}

namespace {

// Adds what lies below root/relative and calls itself for each directory found; an empty relative
// means root itself. A directory that cannot be opened adds no entries, though its own node is
// already in the snapshot.
void AddEntries(const std::string& root, const std::string& relative, Snapshot& snapshot) {
  const std::string directory = relative.empty() ? root : root + "/" + relative;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // The names are collected first so that the directory is closed before the descent, and a deep
  // tree does not hold one descriptor per level.
  closedir(dir);
  for (const std::string& name : names) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    const std::string full = root + "/" + path;
    struct stat st;
    // lstat looks at a link itself, so links are recorded as links and not followed out of the
    // tree or round in a circle.
    if (lstat(full.c_str(), &st) != 0) continue;
    Node node;
    node.mode = st.st_mode & 07777;
    // Seconds and nanoseconds become one number, so changes within the same second still differ.
    node.modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) {
      node.kind = 'f';
      node.content = ReadWhole(full);
    } else if (S_ISLNK(st.st_mode)) {
      node.kind = 'l';
      std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
      // readlink adds no terminating null and returns the length, to which the text is cut:
      // "brief.txt" has a buffer of 10 and is cut to 9.
      const ssize_t length = readlink(full.c_str(), text.data(), text.size());
      text.resize(length > 0 ? static_cast<size_t>(length) : 0);
      node.content = text;
    } else if (S_ISDIR(st.st_mode)) {
      node.kind = 'd';
    } else {
      // The content of other kinds is not read; opening a named pipe could block.
      node.kind = 'o';
    }
    snapshot[path] = node;
    if (node.kind == 'd') AddEntries(root, path, snapshot);
  }
}

// Matches whole path levels: the prefix "a" covers "a" and "a/b" but not "ab".
bool StartsWithLevel(const std::string& path, const std::string& prefix) {
  return path == prefix || path.starts_with(prefix + "/");
}

}  // namespace

Snapshot TakeSnapshot(const std::string& root) {
  Snapshot snapshot;
  AddEntries(root, std::string(), snapshot);
  return snapshot;
}

// The entry of the prefix itself is included, and the keys keep their full path from the
// snapshot's root.
Snapshot Below(const Snapshot& snapshot, const std::string& prefix) {
  Snapshot below;
  for (const auto& [path, node] : snapshot)
    if (StartsWithLevel(path, prefix)) below[path] = node;
  return below;
}

Snapshot Outside(const Snapshot& snapshot, const std::vector<std::string>& prefixes) {
  Snapshot outside;
  for (const auto& [path, node] : snapshot) {
    bool inside = false;
    // One matching prefix is enough to leave an entry out; an empty list of prefixes keeps the
    // whole snapshot.
    for (const std::string& prefix : prefixes) inside = inside || StartsWithLevel(path, prefix);
    if (!inside) outside[path] = node;
  }
  return outside;
}

// Accepts a dot, at least one character, another dot and six letters or digits, which makes nine
// characters at least: ".brief.txt.aB3xY9" fits, "brief.txt.aB3xY9" does not. Only the last path
// level counts; without a slash, npos + 1 wraps to 0 and the whole name is taken.
bool IsTemporaryName(const std::string& name) {
  const std::string base = name.substr(name.rfind('/') + 1);
  if (base.size() < 9 || base[0] != '.' || base[base.size() - 7] != '.') return false;
  for (size_t i = base.size() - 6; i < base.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(base[i]))) return false;
  return true;
}

}  // namespace faults
