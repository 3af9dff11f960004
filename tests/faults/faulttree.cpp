/*
 * Lays out the files, links and folders of one fixed tree below a root, in five steps that share a
 * Builder. The Builder holds nothing but the root, and its methods create the parent folders they
 * need, so no step depends on folders made by another. Four steps write literal texts and computed
 * bytes directly. The last one goes through the program's own store classes, so it sets the global
 * Backups and the data directory for a moment and resets both before it reports a failure to save.
 */
#include "tests/faults/faulttree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "arkivo/store/backups.h"
#include "arkivo/store/definitionfiles.h"
#include "arkivo/store/optio.h"
#include "shared/datevalue.h"
#include "tests/support/filefixtures.h"

namespace faults {

namespace fs = std::filesystem;

double FixedNow() { return shared::EncodeDate(2024, 5, 17) + shared::EncodeTime(9, 5, 30, 0); }

// Whole days plus the time as a fraction of a day; BuildStore relies on this when it splits the
// value with floor into date and time.
double LastBackup() { return shared::EncodeDate(2023, 6, 1) + shared::EncodeTime(12, 0, 0, 0); }

namespace {

// Times of the tree: files changed after the last backup, and older ones.
const std::time_t kNew = LocalTime(2024, 5, 10, 10, 0, 0);
const std::time_t kOld = LocalTime(2020, 3, 1, 8, 0, 0);
// Later than kOld but earlier than kNew, so the target's outdated copies are older than the
// sources that differ from them.
const std::time_t kEarlierBackup = LocalTime(2023, 1, 1, 12, 0, 0);

class Builder {
 public:
  explicit Builder(const std::string& root) : root_(root) {}

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void File(const std::string& relative, const std::string& content, std::time_t time,
            mode_t mode = 0644) const {
    const std::string path = Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << content;
      if (!out) throw std::runtime_error("cannot write " + path);
    }
    // chmod gives the exact mode whatever the umask is, and it follows the writing so that a 0444
    // file can still be filled.
    if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + path);
    // The times go last, because writing the content would set the modification time to the
    // present again.
    SetTimes(path, time, 0);
  }

  void Link(const std::string& relative, const std::string& content, std::time_t time) const {
    const std::string path = Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    fs::create_symlink(content, path);
    SetTimes(path, time, 0);
  }

  void Directory(const std::string& relative, mode_t mode = 0755) const {
    const std::string path = Path(relative);
    fs::create_directories(path);
    if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + path);
  }

 private:
  std::string root_;
};

// Bytes that differ from one offset to the next, so a torn or shifted copy shows.
std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // With seed 3 the bytes run 3, 10, 17 and so on, and repeat after 251 places. As 65536 is no
  // multiple of 251, the second chunk begins with 178 instead of 3, so swapped chunks show as
  // well.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

void BuildSources(const Builder& tree) {
  tree.File("src/alpha/brief.txt", "Lieber Hans,\nhier die Liste.\n", kNew);
  tree.File("src/alpha/foto.jpg", Pattern(40 * 1024, 1), kOld);
  // 4 * 65536 + 1000 = 263144 bytes: four full chunks and a short fifth one.
  tree.File("src/alpha/film.mp4", Pattern(4 * kChunk + 1000, 3), kNew);
  tree.File("src/alpha/leer.txt", "", kNew);
  tree.File("src/alpha/.versteckt", "geheim\n", kNew);
  tree.Link("src/alpha/verweis", "brief.txt", kNew);
  tree.File("src/alpha/sub/notiz.txt", "Notiz\n", kNew);
  tree.File("src/alpha/sub/tief/daten.bin", Pattern(9 * 1024, 2), kOld);
  tree.File("src/beta/a.txt", "neu\n", kNew);
  tree.File("src/beta/b.txt", "bleibt\n", kOld);
}

// An earlier backup (an old copy that a run replaces, copies that equal their sources,
// files of the sources that it lacks) and the folder beside it.
void BuildTarget(const Builder& tree) {
  tree.File("target/alpha/brief.txt", "alte Fassung\n", kEarlierBackup);
  // Size, seed and time must stay the same as in BuildSources, or this copy no longer equals its
  // source.
  tree.File("target/alpha/foto.jpg", Pattern(40 * 1024, 1), kOld);
  tree.File("target/beta/a.txt", "alt\n", kEarlierBackup);
  tree.File("target/beta/b.txt", "bleibt\n", kOld);
  tree.File("sibling/x.txt", "daneben\n", kOld);
  tree.File("sibling/y/z.txt", "auch daneben\n", kOld);
}

void BuildCleaned(const Builder& tree, const std::string& root) {
  tree.File("clean/a.tmp", "a\n", kOld);
  tree.File("clean/.hidden", "versteckt\n", kOld);
  tree.File("clean/readonly.txt", "nur lesen\n", kOld, 0444);
  tree.File("clean/sub/b.tmp", "b\n", kOld);
  tree.File("clean/sub/deep/c.tmp", "c\n", kOld);
  tree.Directory("clean/empty");
  tree.File("clean/locked/d.tmp", "d\n", kOld);
  // Locked only once d.tmp is inside: create_directories accepts the existing folder, and chmod
  // then takes away the write permission that creating the file needed.
  tree.Directory("clean/locked", 0555);
  tree.Link("clean/link", "../sibling/x.txt", kOld);
  tree.Link("clean/dirlink", "../sibling", kOld);
  tree.File("data/fegro.dat", "Verzeichnisse\r\n" + root + "/" + kClean + "\r\n", kOld);
}

// The earlier log and count file of a run, a check and a completion.
void BuildRunData(const Builder& tree) {
  tree.File("data/Test.log", "Datensicherung \"Test\" am 01.06.2023 um 12:00 Uhr.\r\n", kOld);
  tree.File("data/Test.cou", "Dateiz\xE4hlung \"Test\" am 01.06.2023 um 12:00 Uhr.\r\n", kOld);
}

// What the program's start reads and its end replaces, written by the store itself.
void BuildStore(const Builder& tree, const std::string& root) {
  const std::string dataDir = tree.Path(kStore) + "/";
  tree.Directory(kStore);
  SetDataDirForTesting(dataDir);
  Backups = std::make_unique<tBackups>();
  const double last = LastBackup();
  const int32_t index = Backups->AddBackup(kDefinitionName, root + "/" + kTarget, std::floor(last),
                                           last - std::floor(last));
  store::DefinitionLists lists;
  lists.directories = {root + "/" + kAlpha, root + "/" + kBeta};
  lists.extensions = {"*.bak"};
  lists.patternPool = store::kBuiltInPatterns;
  // SaveDefinitionLists answers true on failure, hence the negation, and it runs only if
  // SaveBackups gave 0. The result is kept until the globals are reset, so the throw below does
  // not leave them set.
  const bool saved = Backups->SaveBackups() == 0 && !store::SaveDefinitionLists(index, lists);
  Backups.reset();
  SetDataDirForTesting(std::string());
  toptionen settings;
  settings.SetLastBackup(kDefinitionName);
  settings.SetMainFormPos(100, 50);
  if (!saved || settings.SaveToFile(dataDir + kSettingsFile) != 0)
    throw std::runtime_error("cannot write the store below " + root);
  tree.File("store/Test.log", "Datensicherung \"Test\" am 01.06.2023 um 12:00 Uhr.\r\n", kOld);
  tree.File("store/Test.cou", "Dateiz\xE4hlung \"Test\" am 01.06.2023 um 12:00 Uhr.\r\n", kOld);
}

}  // namespace

// A root that already holds the tree does not work, since create_symlink throws when the link
// exists.
void BuildFaultTree(const std::string& root) {
  const Builder tree(root);
  BuildSources(tree);
  BuildTarget(tree);
  BuildCleaned(tree, root);
  BuildRunData(tree);
  BuildStore(tree, root);
}

}  // namespace faults
