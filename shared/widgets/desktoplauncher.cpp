/*
 * Starts desktop programs in two steps: a plan is made first, then carried out. The Plan functions
 * choose program, arguments and working directory, or a refusal code, and start nothing
 * themselves; they find programs through the function passed in, so the choice can be made without
 * the real search path. DesktopLauncher passes the real search and acts on the plan's kind: return
 * the refusal, start and leave, or start and wait for an exit code. Results follow one convention:
 * above 32 means started, and other values are error codes.
 */
#include "shared/widgets/desktoplauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"
#include "shared/widgets/logging.h"
#include "shared/widgets/qtext.h"

namespace widgets {

using namespace platform;
using namespace shared;

namespace {

// Any result above 32 means started; callers look no further.
constexpr int kStarted = 42;
// How long xdg-open may take before its program counts as started.
constexpr int kWaitMilliseconds = 5000;

// In order of preference: the first one installed is taken.
const char* const kTextEditors[] = {"gnome-text-editor", "gedit",   "kate", "kwrite",
                                    "mousepad",          "pluma",   "xed",  "featherpad",
                                    "l3afpad",           "leafpad", "geany"};

// A program is paired with the option it needs, because "libreoffice" starts the whole suite and
// has to be told to open the writer.
struct WordProcessor {
  const char* program;
  const char* option;  // put before the file, or nullptr
};
const WordProcessor kWordProcessors[] = {
    {"lowriter", nullptr}, {"libreoffice", "--writer"}, {"abiword", nullptr}};

// The whole text is compared, ignoring case: "NOTEPAD.EXE" matches, but a name with a path before
// it does not and is treated as a file to open.
bool IsProgramName(const std::string& file, const char* name) {
  return ToQString(file).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsAddress(const QString& file) {
  // Requiring "://" keeps a file name that merely holds a colon, such as "a:b", from counting as
  // an address. "mailto:" has no slashes and needs its own test.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  return scheme.match(file).hasMatch() || file.startsWith(QLatin1String("mailto:"));
}

QStringList ParameterArguments(const std::string& parameters) {
  // An empty text must give no argument at all; an empty argument would still reach the program as
  // one. "my file.txt" stays a single argument despite its blank.
  return parameters.empty() ? QStringList() : QStringList{ToQString(parameters)};
}

// Program, arguments and directory stay empty, as a refused plan starts nothing.
LaunchPlan Refusal(int code) { return {LaunchPlan::Refuse, code, {}, {}, {}}; }

LaunchPlan PlanTextEditor(const std::string& parameters, const QString& directory,
                          const ProgramFinder& findProgram) {
  for (const char* editor : kTextEditors) {
    const QString path = findProgram(QLatin1String(editor));
    if (!path.isEmpty()) {
      return {LaunchPlan::Detach, 0, path, ParameterArguments(parameters), directory};
    }
  }
  // Reached when the finder knows none of the editors.
  return Refusal(kNoAssociation);
}

LaunchPlan PlanWordProcessor(const std::string& parameters, const QString& directory,
                             const ProgramFinder& findProgram) {
  for (const WordProcessor& candidate : kWordProcessors) {
    const QString path = findProgram(QLatin1String(candidate.program));
    if (path.isEmpty()) continue;
    QStringList arguments = ParameterArguments(parameters);
    // The option goes before the file: "--writer", then the document.
    if (candidate.option) arguments.prepend(QLatin1String(candidate.option));
    return {LaunchPlan::Detach, 0, path, arguments, directory};
  }
  return Refusal(kNoAssociation);
}

LaunchPlan PlanDefaultApplication(const QString& file, const QString& directory,
                                  const ProgramFinder& findProgram) {
  // Addresses are let through first because they do not exist on disk. The test for an empty name
  // is needed because absoluteFilePath would give the directory itself, which may well exist. A
  // relative name is looked up in the same directory that the plan hands to xdg-open, so both mean
  // the same file.
  const bool found = IsAddress(file) ||
                     (!file.isEmpty() && QFileInfo::exists(QDir(directory).absoluteFilePath(file)));
  if (!found) {
    return Refusal(kErrorFileNotFound);
  }
  // Looked for after the file, so a missing file is reported as such even where xdg-open is
  // missing too.
  const QString opener = findProgram(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return Refusal(kNoAssociation);
  // Waiting is what makes the exit code of xdg-open available, and with it the difference between
  // a missing file and a missing application.
  return {LaunchPlan::Wait, 0, opener, {file}, directory};
}

QString FindInstalledProgram(const QString& name) { return QStandardPaths::findExecutable(name); }

int RunDetached(const LaunchPlan& plan) {
  // Success means just that the program was started; how it ends is not seen here.
  if (QProcess::startDetached(plan.program, plan.arguments, plan.directory)) return kStarted;
  qCWarning(lcWidgets) << "could not start" << plan.program;
  return kNoAssociation;
}

int RunAndWait(const LaunchPlan& plan) {
  // Owned by the application, so that a program still running after the wait keeps
  // its process object until it ends.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setWorkingDirectory(plan.directory);
  // Must be set before the start. By default QProcess pipes the output to this process, where
  // nobody reads it, and that of a long-running program would pile up.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(plan.program, plan.arguments);
  if (!process->waitForStarted()) {
    qCWarning(lcWidgets) << "could not start" << plan.program << process->errorString();
    // Deleted by hand, since otherwise the object would stay until the application ends.
    delete process;
    return kNoAssociation;
  }
  // Blocks the calling thread for up to five seconds.
  if (!process->waitForFinished(kWaitMilliseconds)) {
    // Some desktops keep xdg-open waiting for the program it started.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // From here on the exit code is given up: a later failure of xdg-open is not reported to the
    // caller.
    return kStarted;
  }
  // Read before the delete, which takes the exit status with it.
  const int result = XdgOpenResult(process->exitStatus(), process->exitCode());
  delete process;
  return result;
}

}  // namespace

LaunchPlan PlanStart(const std::string& file, const std::string& parameters,
                     const std::string& directory, const ProgramFinder& findProgram) {
  const QString workingDirectory = ToQString(directory);
  // The two Windows program names are tested before anything else, as they stand for a kind of
  // program and are not looked up as files.
  if (IsProgramName(file, "notepad.exe")) {
    return PlanTextEditor(parameters, workingDirectory, findProgram);
  }
  if (IsProgramName(file, "wordpad.exe")) {
    return PlanWordProcessor(parameters, workingDirectory, findProgram);
  }
  return PlanDefaultApplication(ToQString(file), workingDirectory, findProgram);
}

LaunchPlan PlanExplore(const std::string& folder, const ProgramFinder& findProgram) {
  // A relative path is refused before the disk is asked, since the URL below needs a path that
  // begins with "/".
  if (!folder.starts_with('/') || !FolderExists(folder)) return Refusal(kErrorPathNotFound);
  const QString opener = findProgram(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return Refusal(kNoAssociation);
  const QByteArray url = "file://" + QByteArray::fromStdString(folder).toPercentEncoding("/");
  return {LaunchPlan::Detach, 0, opener, {QString::fromLatin1(url)}, {}};
}

int XdgOpenResult(QProcess::ExitStatus status, int exitCode) {
  // After a crash the exit code has no meaning, so it is not looked at.
  if (status != QProcess::NormalExit) return kNoAssociation;
  switch (exitCode) {
    case 0:
      return kStarted;
    case 2:
      return kErrorFileNotFound;
    default:
      return kNoAssociation;  // 1 bad call, 3 no tool, 4 the action failed
  }
}

int DesktopLauncher::startFile(const std::string& file, const std::string& parameters,
                               const std::string& directory, int /*showMode*/) {
  const LaunchPlan plan = PlanStart(file, parameters, directory, FindInstalledProgram);
  switch (plan.kind) {
    case LaunchPlan::Refuse:
      return plan.refusal;
    case LaunchPlan::Detach:
      return RunDetached(plan);
    case LaunchPlan::Wait:
      return RunAndWait(plan);
  }
  // Reached just when kind holds none of the three values.
  return kNoAssociation;
}

void DesktopLauncher::exploreFolder(const std::string& folder) {
  const LaunchPlan plan = PlanExplore(folder, FindInstalledProgram);
  // PlanExplore gives either Detach or Refuse. The caller gets no result, so a refusal shows up in
  // the log alone.
  if (plan.kind == LaunchPlan::Detach)
    RunDetached(plan);
  else
    qCWarning(lcWidgets) << "not shown (no folder, or no xdg-open):" << ToQString(folder);
}

}  // namespace widgets
