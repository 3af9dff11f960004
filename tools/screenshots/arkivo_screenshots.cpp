// Draws every window of arkivo with an example data set into PNG files for the
// handbook:  arkivo_screenshots <folder>
// The windows are the program's own, created and driven as a user would drive them,
// over a fixed clock and an example folder of fixed path and file times, so the
// pictures come out the same on every run.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "arkivo/desktop/schedule.h"
#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "arkivo/store/synchronisations.h"
#include "arkivo/windows/aboutform.h"
#include "arkivo/windows/checkform.h"
#include "arkivo/windows/form1.h"
#include "arkivo/windows/kopierform.h"
#include "arkivo/windows/neuform.h"
#include "arkivo/windows/neusynform.h"
#include "arkivo/windows/restform.h"
#include "arkivo/windows/restoredialog.h"
#include "arkivo/windows/scheduledialog.h"
#include "arkivo/windows/syncrundialog.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/filetime.h"
#include "shared/platform/textfile.h"
#include "shared/widgets/desktop.h"
#include "tests/support/desktopdoubles.h"
#include "tests/support/doubles.h"
#include "tests/support/input.h"
#include "tools/screenshots/pictures.h"

using namespace platform;
using namespace shared;
using namespace widgets;

namespace {

const char kShownBackup[] = "Persönliche Daten";
const char kShownSync[] = "Dokumente auf Stick";

QDateTime At(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

template <typename T>
T* Find(const QWidget* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromLatin1(name));
  if (!found) throw std::runtime_error(std::string("no control ") + name);
  return found;
}

void Write(const std::string& path, const std::vector<std::string>& lines) {
  if (WriteTextFile(path, lines) != 0) throw std::runtime_error("cannot write " + path);
}

// Dokumente, Fotos and Musik, backed up on 08.11.2024 at 18:30 into Sicherung; six files
// have been written since and are not in the backup yet. One file group and one video
// are excluded. A second definition, and the pool of file groups.
void WriteExampleData(const ExampleFolder& example) {
  struct File {
    const char* path;
    size_t size;
    QDateTime written;
  };
  const File files[] = {
      {"Dokumente/Briefe/Bewerbung Stadtwerke.odt", 24'310, At(2024, 10, 2, 9, 14)},
      {"Dokumente/Briefe/Kündigung Fitnessstudio.odt", 18'742, At(2024, 9, 12, 20, 3)},
      {"Dokumente/Rezepte/Apfelkuchen.txt", 1'204, At(2023, 12, 1, 16, 40)},
      {"Dokumente/Steuer/Belege 2023.zip", 2'381'406, At(2024, 5, 20, 10, 5)},
      {"Dokumente/Steuer/Steuererklärung 2023.pdf", 412'977, At(2024, 5, 28, 21, 17)},
      {"Fotos/Ostsee 2024/IMG_4012.jpg", 3'104'226, At(2024, 8, 3, 11, 2)},
      {"Fotos/Ostsee 2024/IMG_4013.jpg", 2'987'310, At(2024, 8, 3, 11, 4)},
      {"Fotos/Ostsee 2024/IMG_4014.jpg", 3'311'845, At(2024, 8, 5, 18, 51)},
      {"Fotos/Ostsee 2024/VID_4015.mp4", 48'112'640, At(2024, 8, 5, 19, 3)},
      {"Musik/Lieblingslieder/01 Morgenlied.mp3", 4'210'332, At(2022, 3, 14, 8, 30)},
      {"Musik/Lieblingslieder/02 Abendlied.mp3", 3'877'014, At(2022, 3, 14, 8, 31)},
  };
  const File newFiles[] = {
      {"Dokumente/Haushaltsbuch.ods", 31'508, At(2024, 11, 13, 22, 6)},
      {"Dokumente/Haushaltsbuch.ods.bak", 31'122, At(2024, 11, 13, 22, 6)},
      {"Dokumente/Briefe/Nebenkosten 2023.odt", 21'876, At(2024, 11, 12, 21, 40)},
      {"Dokumente/Rezepte/Linsensuppe.txt", 986, At(2024, 11, 14, 18, 22)},
      {"Fotos/Geburtstag Oma/IMG_4650.jpg", 2'874'113, At(2024, 11, 10, 15, 12)},
      {"Fotos/Geburtstag Oma/IMG_4651.jpg", 3'020'547, At(2024, 11, 10, 15, 13)},
      {"Fotos/Geburtstag Oma/IMG_4652.jpg", 2'911'380, At(2024, 11, 10, 15, 30)},
  };
  // The earlier backup holds every file but the new ones.
  for (const File& file : files) {
    const std::string content(file.size, 'x');
    example.writeFile(file.path, content, file.written);
    example.writeFile(std::string("Sicherung/") + file.path, content, file.written);
  }
  for (const File& file : newFiles)
    example.writeFile(file.path, std::string(file.size, 'x'), file.written);
  // The stick, used on another computer: a letter added there; the files it shares with
  // Dokumente and Musik are the same (a first run compares them by content).
  const File onTheStick[] = {
      {"USB-Stick/Dokumente/Briefe/Bewerbung Stadtwerke.odt", 24'310, At(2024, 10, 2, 9, 14)},
      {"USB-Stick/Dokumente/Briefe/Mietvertrag.pdf", 188'231, At(2024, 11, 11, 17, 2)},
      {"USB-Stick/Musik/Lieblingslieder/01 Morgenlied.mp3", 4'210'332, At(2022, 3, 14, 8, 30)},
  };
  for (const File& file : onTheStick)
    example.writeFile(file.path, std::string(file.size, 'x'), file.written);
  example.makeDir("Laptop/Fotos");
  example.makeDir("Laptop/Musik");

  tBackups stored;
  const int32_t shown = stored.AddBackup(kShownBackup, example / "Sicherung", 0.0, 0.0);
  stored.SetBackupTime(shown, EncodeDate(2024, 11, 8), EncodeTime(18, 30, 0, 0));
  Write(DataDir() + stored.GetDirListName(shown),
        {example / "Dokumente", example / "Fotos", example / "Musik"});
  Write(DataDir() + stored.GetExtListName(shown), {"*.bak", "*.tmp"});
  Write(DataDir() + stored.GetExclListName(shown), {example / "Fotos/Ostsee 2024/VID_4015.mp4"});
  const int32_t other = stored.AddBackup("Vereinskasse", example / "Sicherung", 0.0, 0.0);
  Write(DataDir() + stored.GetDirListName(other), {example / "Verein/Kasse"});
  if (stored.SaveBackups() != 0) throw std::runtime_error("cannot write the definitions");
  Write(DataDir() + "extens.dat", {"*.iso", "*.log", "*.part", "*.swp", "*.wbk"});

  // Last brought together an hour ago, after every file above was written.
  store::SyncStore syncs;
  syncs.Add(kShownSync, {{example / "Dokumente", example / "USB-Stick/Dokumente"},
                         {example / "Musik", example / "USB-Stick/Musik"}});
  const int64_t now = FileClockNow();
  for (size_t pair = 0; pair < 2; ++pair)
    syncs.SetPairTimes(0, pair, {now - int64_t{3600} * 1'000'000'000, now});
  if (syncs.Save() != 0) throw std::runtime_error("cannot write the synchronisations");
}

int Run(QApplication& app, const QString& folder) {
  ExampleFolder example;
  SetDataDirForTesting(example / "AKDaten/");
  SetClockForTesting([] { return EncodeDate(2024, 11, 15) + EncodeTime(19, 45, 0, 0); });
  WriteExampleData(example);

  // The program's own session (Qt's German texts), with doubles over its box presenter
  // and launcher: no box may wait for an answer, nothing is opened on the desktop.
  DesktopSession session(app, "Arkivo");
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  Pictures pictures(folder, boxes);
  // The shown definition is backed up every evening at eight; the next backup is today's.
  const std::string unitFolder = example / "config/systemd/user/";
  FakeUserManager userManager(unitFolder);
  userManager.nextStart = At(2024, 11, 15, 20, 0).toMSecsSinceEpoch() * 1000;
  if (desktop::ScheduleDaily(&userManager, kShownBackup, 20 * 60, unitFolder))
    throw std::runtime_error("cannot set the example's schedule");

  // As the program starts, with settings of its first start.
  const TForm1::Dialogs dialogs = TForm1::CreateDialogs();
  auto* neu = dialogs.neu;
  auto* check = dialogs.check;
  auto* kopie = dialogs.kopie;
  auto* rest = dialogs.rest;
  auto* synNeu = dialogs.synNeu;
  auto* about = dialogs.about;
  auto* syncRun = dialogs.syncRun;
  auto* restore = dialogs.restore;
  auto* schedule = dialogs.schedule;
  auto form = std::make_unique<TForm1>(dialogs);
  if (!form->FormCreate()) throw std::runtime_error("the main window did not start");
  Optionen->SetLastBackup(kShownBackup);
  Optionen->SetMainFormPos(0, 0);
  Optionen->SetKopFormPos(0, 0, 0, 0);
  Optionen->Setneuformpos(0, 0, 0);
  Optionen->SetCB1(false);
  Optionen->SetCheckDirDate(false);
  form->show();
  form->activateWindow();
  if (!WaitFor([&] { return form->isActiveWindow(); })) pictures.fail("main window not active");
  pictures.save(form.get(), QStringLiteral("arkivo-sichern.png"));
  pictures.expectNoBoxes("start");

  // "&Zeitplan …": the daily backup of the shown definition.
  if (!WhileOpen(
          schedule, [&] { Find<QPushButton>(form.get(), "ScheduleButton")->click(); },
          [] { return true; },
          [&] { pictures.save(schedule, QStringLiteral("arkivo-zeitplan.png")); }))
    pictures.fail("the schedule dialog did not come up");
  pictures.expectNoBoxes("schedule dialog");

  // "&Bearbeiten": the definition dialog, once its folder tree shows the root's folders.
  auto* tree = Find<QTreeView>(neu, "DT1");
  const int rootFolders =
      static_cast<int>(QDir::root().entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size());
  const auto treeFilled = [&] {
    const auto* model = static_cast<const QFileSystemModel*>(tree->model());
    return model->rowCount(model->index(QDir::rootPath())) >= rootFolders;
  };
  if (!WhileOpen(
          neu, [&] { Find<QPushButton>(form.get(), "Button2")->click(); }, treeFilled,
          [&] { pictures.save(neu, QStringLiteral("arkivo-definieren.png")); }))
    pictures.fail("the definition dialog did not come up");
  pictures.expectNoBoxes("definition dialog");

  // "Über&prüfen", the definition picked in its list.
  Find<QPushButton>(form.get(), "BitBtn10")->click();
  auto* checkNames = Find<QComboBox>(form.get(), "CB2");
  // The user enters the list (which fills it) and picks the definition.
  QFocusEvent enter(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(checkNames, &enter);
  if (checkNames->count() == 0) pictures.fail("no definition to check");
  checkNames->setCurrentIndex(0);
  emit checkNames->activated(0);
  pictures.save(form.get(), QStringLiteral("arkivo-ueberpruefen.png"));

  // "&Sicherung überprüfen" until the check has ended, then "Details".
  auto* details = Find<QPushButton>(check, "BitBtn2");
  auto* fileList = Find<QTreeView>(rest, "FLB1");
  auto* lacking = Find<QTableWidget>(rest, "LV1");
  if (!WhileOpen(
          check, [&] { Find<QPushButton>(form.get(), "BitBtn2")->click(); },
          [&] { return details->isEnabled(); },
          [&] {
            pictures.save(check, QStringLiteral("arkivo-sicherungsueberpruefung.png"));
            if (!WhileOpen(
                    rest, [&] { details->click(); },
                    [&] { return fileList->model()->rowCount(fileList->rootIndex()) > 0; },
                    [&] {
                      // The user ticks the birthday photos (the last row) and looks
                      // at them.
                      const int photos = lacking->rowCount() - 1;
                      if (photos < 0) return pictures.fail("the completion dialog is empty");
                      lacking->item(photos, 0)->setCheckState(Qt::Checked);
                      lacking->selectRow(photos);
                      if (!WaitFor([&] {
                            return fileList->model()->rowCount(fileList->rootIndex()) == 3;
                          }))
                        pictures.fail("the completion dialog does not list the photos");
                      pictures.save(rest, QStringLiteral("arkivo-ergaenzen.png"));
                    }))
              pictures.fail("the completion dialog did not come up");
          }))
    pictures.fail("the check dialog did not come up");
  pictures.expectNoBoxes("check");

  // A click on the product label.
  auto* productLabel = Find<QLabel>(form.get(), "Label8");
  if (!WhileOpen(
          about,
          [&] {
            SendMouse(productLabel, QEvent::MouseButtonPress, QPoint(2, 2));
            SendMouse(productLabel, QEvent::MouseButtonRelease, QPoint(2, 2));
          },
          [] { return true; }, [&] { pictures.save(about, QStringLiteral("arkivo-info.png")); }))
    pictures.fail("the about box did not come up");

  // "S&ichern", "&Start": the run dialog ready, then after the run.
  Find<QPushButton>(form.get(), "BitBtn9")->click();
  auto* closeAfterRun = Find<QPushButton>(kopie, "BitBtn5");
  if (!WhileOpen(
          kopie, [&] { Find<QPushButton>(form.get(), "BitBtn1")->click(); }, [] { return true; },
          [&] {
            pictures.save(kopie, QStringLiteral("arkivo-sicherungslauf.png"));
            Find<QPushButton>(kopie, "BitBtn2")->click();
            if (!WaitFor([&] { return closeAfterRun->isEnabled(); }))
              pictures.fail("the backup run did not end");
            pictures.save(kopie, QStringLiteral("arkivo-sicherungslauf-fertig.png"));
          }))
    pictures.fail("the run dialog did not come up");
  pictures.expectNoBoxes("backup run");

  // "Syn&chronisieren" with the stored synchronisation picked, "Ne&u" with two
  // directory pairs taken over, then "S&ynchronisation starten" and the run.
  Find<QPushButton>(form.get(), "BitBtn11")->click();
  auto* syncNames = Find<QComboBox>(form.get(), "CB3");
  syncNames->setCurrentIndex(syncNames->findText(QString::fromUtf8(kShownSync)));
  emit syncNames->activated(syncNames->currentIndex());
  pictures.save(form.get(), QStringLiteral("arkivo-synchronisieren.png"));
  if (!WhileOpen(
          synNeu, [&] { Find<QPushButton>(form.get(), "BitBtn7")->click(); }, [] { return true; },
          [&] {
            Find<QLineEdit>(synNeu, "SName")->setText(QStringLiteral("Fotos und Musik"));
            for (const char* pairFolder : {"Fotos", "Musik"}) {
              Find<QLineEdit>(synNeu, "Edit1")
                  ->setText(QString::fromStdString(example / pairFolder));
              Find<QLineEdit>(synNeu, "Edit2")
                  ->setText(QString::fromStdString(example / "Laptop/" + pairFolder));
              Find<QPushButton>(synNeu, "BitBtn4")->click();
            }
            pictures.save(synNeu, QStringLiteral("arkivo-neue-synchronisation.png"));
          }))
    pictures.fail("the synchronisation dialog did not come up");
  pictures.expectNoBoxes("synchronisation dialog");
  auto* closeAfterSync = Find<QPushButton>(syncRun, "BitBtn5");
  if (!WhileOpen(
          syncRun, [&] { Find<QPushButton>(form.get(), "BitBtn8")->click(); }, [] { return true; },
          [&] {
            pictures.save(syncRun, QStringLiteral("arkivo-synchronisationslauf.png"));
            Find<QPushButton>(syncRun, "BitBtn2")->click();
            if (!WaitFor([&] { return closeAfterSync->isEnabled(); }))
              pictures.fail("the synchronisation did not end");
            pictures.save(syncRun, QStringLiteral("arkivo-synchronisationslauf-fertig.png"));
          }))
    pictures.fail("the synchronisation's run dialog did not come up");
  pictures.expectNoBoxes("synchronisation run");

  // Last, since it changes the sources: the tax folder and a photo deleted by mistake,
  // then "Über&prüfen" and "Dateien &wiederherstellen" with the definition still picked.
  std::filesystem::remove_all(example / "Dokumente/Steuer");
  std::filesystem::remove(example / "Fotos/Ostsee 2024/IMG_4013.jpg");
  Find<QPushButton>(form.get(), "BitBtn10")->click();
  auto* deleted = Find<QTableWidget>(restore, "LV1");
  auto* deletedFiles = Find<QTreeWidget>(restore, "FLB1");
  if (!WhileOpen(
          restore, [&] { Find<QPushButton>(form.get(), "BitBtn13")->click(); },
          [&] {
            return Find<QPlainTextEdit>(restore, "Memo1")
                ->toPlainText()
                .startsWith(QStringLiteral("Wiederherstellung"));
          },
          [&] {
            // The user ticks the tax folder (the first row) and looks at its files.
            if (deleted->rowCount() < 2)
              return pictures.fail("the restore dialog lists too little");
            deleted->item(0, 0)->setCheckState(Qt::Checked);
            deleted->selectRow(0);
            if (deletedFiles->topLevelItemCount() != 2)
              pictures.fail("the restore dialog does not show the tax files");
            pictures.save(restore, QStringLiteral("arkivo-wiederherstellen.png"));
            // The backup's tree, the photo folder opened and picked.
            Find<QTabWidget>(restore, "Tabs")->setCurrentIndex(1);
            QTreeWidgetItem* photos = Find<QTreeWidget>(restore, "TV1")->topLevelItem(1);
            photos->setExpanded(true);
            if (photos->childCount() == 0) return pictures.fail("the backup's tree is empty");
            photos->child(0)->setCheckState(0, Qt::Checked);
            pictures.save(restore, QStringLiteral("arkivo-wiederherstellen-sicherung.png"));
          }))
    pictures.fail("the restore dialog did not come up");
  pictures.expectNoBoxes("restore");

  // The window goes without its close: nothing is saved beside this program.
  form.reset();
  Backups.reset();
  Optionen.reset();
  store::Synchronisations.reset();
  SetClockForTesting({});
  SetDataDirForTesting("");
  return pictures.failures() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: arkivo_screenshots <folder for the pictures>\n";
    return 2;
  }
  PrepareEnvironment();
  QApplication app(argc, argv);
  try {
    return Run(app, QString::fromLocal8Bit(argv[1]));
  } catch (const std::exception& failure) {
    std::cerr << "arkivo_screenshots: " << failure.what() << '\n';
    return EXIT_FAILURE;
  }
}
