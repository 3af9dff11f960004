// The real launcher: the desktop's text editor for "notepad.exe", a word processor
// for "wordpad.exe", and the desktop's default application (xdg-open) for every
// other file, folder or web address. Programs get their parameter text as one
// argument and are never started through a shell.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "shared/launcher.h"

namespace widgets {

// What starting a file comes down to.
struct LaunchPlan {
  enum Kind {
    Refuse,  // nothing is started; the result is `refusal`
    Detach,  // the program is started and left running
    Wait,    // the program is run until it ends (at most a few seconds)
  } kind = Refuse;
  int refusal = 0;
  QString program;  // full path
  QStringList arguments;
  QString directory;  // working directory; empty for the current one
};

// Full path of an installed program, empty when there is none.
using ProgramFinder = std::function<QString(const QString& name)>;

LaunchPlan PlanStart(const std::string& file, const std::string& parameters,
                     const std::string& directory, const ProgramFinder& findProgram);

// Showing a folder: xdg-open with the folder as a file URL (its bytes percent-encoded),
// so that only a folder can be opened, never a program, a document or an address.
// Refused (3) unless the text is the absolute path of an existing folder.
LaunchPlan PlanExplore(const std::string& folder, const ProgramFinder& findProgram);

// The launcher's result for an ended run of xdg-open: success (greater than 32),
// 2 when the file was not found, 31 when nothing could open it.
int XdgOpenResult(QProcess::ExitStatus status, int exitCode);

class DesktopLauncher : public shared::Launcher {
 public:
  // The show mode is left to the window manager; documents and folders get no
  // parameters (xdg-open takes only the file).
  int startFile(const std::string& file, const std::string& parameters,
                const std::string& directory, int showMode) override;
  void exploreFolder(const std::string& folder) override;
};

}  // namespace widgets
