// What both screenshot programs share: the fixed example folder, waiting on the event
// loop, work done inside a modal dialog's loop, and a window's picture saved as PNG.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <string>

class QDialog;
class QWidget;
class RecordingBoxPresenter;

// Sets the process up so that the pictures come out the same on every run: the
// offscreen platform, no scaling, no style override, the German locale (dates and
// Qt's own texts). Call before the QApplication is made.
void PrepareEnvironment();

// The example data lies below a fixed folder, so every picture shows the same paths.
// The constructor creates it empty; a folder of that name left by an earlier run (known
// by its mark file) is removed first, any other one stops the program. The destructor
// removes it with everything in it.
class ExampleFolder {
 public:
  ExampleFolder();
  ~ExampleFolder();
  ExampleFolder(const ExampleFolder&) = delete;
  ExampleFolder& operator=(const ExampleFolder&) = delete;

  // The folder's path followed by "/" and the relative path.
  std::string operator/(const std::string& relative) const;
  // Writes a file, creating its missing folders, last written at the local time given.
  void writeFile(const std::string& relative, const std::string& content,
                 const QDateTime& written) const;
  void makeDir(const std::string& relative) const;
};

// Runs the event loop until the condition holds; false when it still does not after
// ten seconds.
bool WaitFor(const std::function<bool()>& condition);

// `open` starts the dialog's modal loop. From inside that loop, as soon as the dialog is
// shown and `ready` holds, `inside` runs; a dialog still open afterwards is closed as by
// Escape. False when the dialog did not come up or did not get ready.
bool WhileOpen(QDialog* dialog, const std::function<void()>& open,
               const std::function<bool()>& ready, const std::function<void()>& inside);

// The pictures of one program, saved into one folder. Every fault is written to stderr
// and counted: a picture that cannot be saved, a text a window cannot show whole, a
// message box that came up (the pictures show the windows of an undisturbed run).
class Pictures {
 public:
  Pictures(QString folder, const RecordingBoxPresenter& boxes);

  // The window as it is drawn now, without its frame, as <folder>/<name>.
  void save(QWidget* window, const QString& name);
  void fail(const std::string& what);
  // Fails for every box shown since the last call.
  void expectNoBoxes(const std::string& step);
  int failures() const { return failures_; }

 private:
  QString folder_;
  const RecordingBoxPresenter& boxes_;
  size_t boxesSeen_ = 0;
  int failures_ = 0;
};
