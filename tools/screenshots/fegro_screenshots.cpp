// Draws fegro's window with an example list into a PNG file for the handbook:
//   fegro_screenshots <folder>
// The window is the program's own, started in an example folder of fixed path whose
// fegro.dat lists three folders there and one that does not exist. The countdown is
// held at its start, so nothing is emptied.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "fegro/window/tform1.h"
#include "shared/platform/textfile.h"
#include "shared/widgets/desktop.h"
#include "shared/widgets/stringgrid.h"
#include "tests/support/doubles.h"
#include "tools/screenshots/pictures.h"

using namespace platform;
using namespace widgets;

namespace {

int Run(QApplication& app, const QString& folder) {
  ExampleFolder example;
  const QDateTime written(QDate(2024, 11, 15), QTime(8, 0));
  for (const char* file :
       {"Downloads/Rechnung Oktober.pdf", "Downloads/Fahrplan Winter.pdf",
        "Downloads/Installationsanleitung.pdf", "Downloads/Tapete Herbst.jpg",
        "Temp/vorschau-1.png", "Temp/vorschau-2.png", "Temp/Entpackt/liesmich.txt",
        "Temp/Entpackt/setup.sh", "Temp/Entpackt/daten/werte.csv",
        "Bildschirmfotos/Bildschirmfoto 1.png", "Bildschirmfotos/Bildschirmfoto 2.png"})
    example.writeFile(file, "Beispiel", written);
  example.makeDir("Aufräumen");
  std::filesystem::current_path(example / "Aufräumen");
  if (WriteTextFile("fegro.dat", {"Verzeichnisse", example / "Downloads", example / "Temp",
                                  example / "Bildschirmfotos", example / "Alte Ablage"}) != 0)
    throw std::runtime_error("cannot write fegro.dat");

  DesktopSession session(app, "Fegro");
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  Pictures pictures(folder, boxes);

  TForm1 form;
  auto* grid = form.findChild<StringGrid*>(QStringLiteral("SG"));
  auto* countdown = form.findChild<QTimer*>(QStringLiteral("Timer1"));
  if (!grid || !countdown) throw std::runtime_error("fegro's window has no SG or Timer1");
  // Held before its first second: the window shows 10 and empties nothing.
  countdown->stop();
  form.show();
  if (!WaitFor([&] { return !grid->cell(1, 4).empty(); })) pictures.fail("the list was not loaded");
  pictures.save(&form, QStringLiteral("fegro.png"));
  pictures.expectNoBoxes("fegro");
  return pictures.failures() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: fegro_screenshots <folder for the pictures>\n";
    return 2;
  }
  PrepareEnvironment();
  QApplication app(argc, argv);
  try {
    // Absolute: the program changes its working directory.
    return Run(app, QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  } catch (const std::exception& failure) {
    std::cerr << "fegro_screenshots: " << failure.what() << '\n';
    return EXIT_FAILURE;
  }
}
