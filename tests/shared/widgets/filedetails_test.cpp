#include "shared/widgets/filedetails.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QTimer>
#include <QTreeView>
#include <string>

#include "shared/widgets/filedialogs.h"
#include "tests/support/tempdir.h"

using namespace widgets;

namespace {

// The default locale for one test.
class DefaultLocale {
 public:
  explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~DefaultLocale() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A folder with a file of one byte, one of 1536 bytes and a subfolder, all last
// written on 15 December 2023 at 10:00 local time.
class FileDetailsTest : public ::testing::Test {
 protected:
  FileDetailsTest() {
    dir.writeFile("eins.txt", "1");
    dir.writeFile("gross.bin", std::string(1536, 'x'));
    dir.makeDir("Ordner");
    const time_t written = QDateTime(QDate(2023, 12, 15), QTime(10, 0)).toSecsSinceEpoch();
    const struct timespec times[2] = {{written, 0}, {written, 0}};
    for (const char* name : {"eins.txt", "gross.bin", "Ordner"})
      EXPECT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0) << name;
  }

  // The size and time texts of the entry as the view's model shows them, once the
  // model has loaded the folder.
  static std::pair<QString, QString> SizeAndTime(const QAbstractItemModel& model,
                                                 const QModelIndex& folder, const QString& name) {
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
      for (int row = 0; row < model.rowCount(folder); ++row) {
        if (model.index(row, 0, folder).data().toString() == name)
          return {model.index(row, 1, folder).data().toString(),
                  model.index(row, 3, folder).data().toString()};
      }
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ADD_FAILURE() << name.toStdString() << " not shown";
    return {};
  }

  TempDir dir;
};

// Sizes and times follow the default locale, not the system's: Qt's model alone
// writes them in the system's locale.
TEST_F(FileDetailsTest, SizesAndTimesInTheDefaultLocale) {
  struct Case {
    QLocale locale;
    const char *name, *size, *time;
  } cases[] = {
      {kGerman, "eins.txt", "1 Bytes", "15.12.23 10:00"},
      {kGerman, "gross.bin", "1,50 KiB", "15.12.23 10:00"},
      {kGerman, "Ordner", "", "15.12.23 10:00"},
      {kEnglish, "eins.txt", "1 bytes", "12/15/23 10:00 AM"},
  };
  QFileSystemModel files;
  FileDetailsInDefaultLocale details;
  details.setSourceModel(&files);
  const QModelIndex folder =
      details.mapFromSource(files.setRootPath(QString::fromStdString(dir.path())));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString() + " " + c.name);
    const DefaultLocale locale(c.locale);
    const auto [size, time] = SizeAndTime(details, folder, QString::fromUtf8(c.name));
    EXPECT_EQ(size, QString::fromUtf8(c.size));
    EXPECT_EQ(time, QString::fromUtf8(c.time));
  }
}

// The real folder browser shows its folders' times in the default locale and gives the
// chosen folder's path.
TEST_F(FileDetailsTest, TheFolderBrowserShowsTimesInTheDefaultLocale) {
  const DefaultLocale german(kGerman);
  QString shownTime;
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    user.stop();
    dialog->setDirectory(QString::fromStdString(dir.path()));
    const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view)
      shownTime = SizeAndTime(*view->model(), view->rootIndex(), QStringLiteral("Ordner")).second;
    dialog->setDirectory(QString::fromStdString(dir / "Ordner"));
    static_cast<QDialog*>(dialog)->accept();  // "Auswählen"
  });
  user.start();
  std::string folder;

  ASSERT_TRUE(CurrentFileDialogs().PickFolder(nullptr, "Ordner wählen", folder));

  EXPECT_EQ(shownTime, QStringLiteral("15.12.23 10:00"));
  EXPECT_EQ(folder, dir / "Ordner");
}

}  // namespace
