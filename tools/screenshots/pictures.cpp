/*
 * Sets up a repeatable process environment and example folder, drives windows through the event
 * loop, and saves their pictures as PNG. Environment variables and folder contents are fixed
 * first; a caller then waits with WaitFor, or works inside a modal loop with WhileOpen, before
 * Pictures grabs the window. Folder errors throw and end the run, whereas picture faults are only
 * counted, so one run can report several.
 */
#include "tools/screenshots/pictures.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "tests/support/clipping.h"
#include "tests/support/doubles.h"

namespace fs = std::filesystem;

namespace {

// One path for all runs, so only one ExampleFolder may exist at a time: a second would find the
// mark and delete the first one's data.
const fs::path kExampleRoot = "/tmp/beispiel";
// Marks the folder as one this program made, so that it may remove it.
const char kMark[] = ".beispieldaten";
constexpr int kPatienceMs = 10000;

}  // namespace

void PrepareEnvironment() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_STYLE_OVERRIDE",
                               "QT_FONT_DPI", "QT_QPA_PLATFORMTHEME", "LANGUAGE"})
    qunsetenv(variable);
  // LC_ALL outranks LANG and the single LC_ variables, so those need no clearing.
  qputenv("LC_ALL", "de_DE.UTF-8");
}

ExampleFolder::ExampleFolder() {
  // The link itself is examined, not its target: a symbolic link here counts as existing but not
  // as a directory, and is refused.
  const fs::file_status status = fs::symlink_status(kExampleRoot);
  if (fs::exists(status)) {
    if (!fs::is_directory(status) || !fs::exists(kExampleRoot / kMark))
      throw std::runtime_error(kExampleRoot.string() +
                               " exists and was not made by this program; remove it first");
    fs::remove_all(kExampleRoot);
  }
  if (!fs::create_directory(kExampleRoot))
    throw std::runtime_error("cannot create " + kExampleRoot.string());
  // The mark comes before any example data, so a run that breaks off later leaves a folder the
  // next one can remove.
  writeFile(kMark, "", QDateTime::currentDateTime());
}

ExampleFolder::~ExampleFolder() {
  // The overload with an error code does not throw on a failed removal, which in a destructor
  // would end the program.
  std::error_code ignored;
  fs::remove_all(kExampleRoot, ignored);
}

std::string ExampleFolder::operator/(const std::string& relative) const {
  // Pass relative paths only: an absolute right-hand side would replace the root.
  return (kExampleRoot / relative).string();
}

void ExampleFolder::writeFile(const std::string& relative, const std::string& content,
                              const QDateTime& written) const {
  const QString path = QString::fromStdString(*this / relative);
  QFile file(path);
  // The buffer is written out before the time is set, so that closing keeps the time.
  const bool ok = QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
                  file.write(content.data(), static_cast<qint64>(content.size())) ==
                      static_cast<qint64>(content.size()) &&
                  file.flush() && file.setFileTime(written, QFileDevice::FileModificationTime);
  if (!ok) throw std::runtime_error("cannot write " + path.toStdString());
}

void ExampleFolder::makeDir(const std::string& relative) const {
  fs::create_directories(*this / relative);
}

bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > kPatienceMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

bool WhileOpen(QDialog* dialog, const std::function<void()>& open,
               const std::function<bool()>& ready, const std::function<void()>& inside) {
  bool ranInside = false;
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
    if (dialog->isVisible() && ready()) {
      // Stopped before the callback, which may run an event loop of its own; another tick there
      // would start it a second time.
      poll.stop();
      ranInside = true;
      inside();
    } else if (waited.elapsed() > kPatienceMs) {
      poll.stop();
    } else {
      return;
    }
    // The callback may have closed the dialog already. Otherwise this ends the modal loop, so that
    // open() returns.
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  open();
  poll.stop();
  return ranInside;
}

Pictures::Pictures(QString folder, const RecordingBoxPresenter& boxes)
    : folder_(std::move(folder)), boxes_(boxes) {}

void Pictures::save(QWidget* window, const QString& name) {
  // Lets pending layout and paint events take effect before the texts are checked and the window
  // is grabbed.
  QCoreApplication::processEvents();
  for (const std::string& clipped : ClippedTexts(*window))
    fail(name.toStdString() + ": text cut off: " + clipped);
  const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB888);
  QImageWriter writer(folder_ + QLatin1Char('/') + name, "png");
  writer.setQuality(0);  // the strongest compression
  if (!writer.write(picture))
    fail(name.toStdString() + ": " + writer.errorString().toStdString());
  else
    std::cout << "  " << name.toStdString() << " (" << picture.width() << " x " << picture.height()
              << ")\n";
}

void Pictures::fail(const std::string& what) {
  std::cerr << "screenshots: " << what << '\n';
  ++failures_;
}

void Pictures::expectNoBoxes(const std::string& step) {
  // The index outlives the call: with two boxes reported and a third recorded since, only index 2
  // is reported.
  for (; boxesSeen_ < boxes_.boxes.size(); ++boxesSeen_)
    fail(step + ": a message box came up: " + boxes_.boxes[boxesSeen_].text);
}
