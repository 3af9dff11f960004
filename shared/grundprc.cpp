/*
 * Takes paths apart, finds the program's own files, copies single files and opens texts in an
 * editor. The path helpers work on the string alone, with "/" as separator, and do not look at the
 * disk. CopyOneFile and NarrowTargetFolder both pass their target through BelowRoot first and give
 * kErrorDirectory for one outside the root. CopyOneFile also keeps ErrorFileName in step with its
 * result, for the error text a caller may fetch next.
 */
#include "shared/grundprc.h"

#include "shared/errorbox.h"
#include "shared/fmxutils.h"
#include "shared/launcher.h"
#include "shared/platform/datalocation.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/executable.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/process.h"
#include "shared/platform/targetdirectory.h"
#include "shared/textutil.h"

using namespace platform;
using namespace shared;

namespace {

constexpr size_t kMaxExtensionLength = 255;

// Byte index just behind the last "/", 0 when there is none.
size_t NameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

bool IsWebAddress(const std::string& path) {
  return path.starts_with("http://") || path.starts_with("https://");
}

// A file the desktop would run rather than show: a batch file, a shell script, a
// desktop entry or any file with an execute permission.
bool IsRunnable(const std::string& path, const std::string& extension) {
  if (extension == "BAT") return true;
  // Comes before the other tests so that a web address ending in ".sh" is opened as a page.
  if (IsWebAddress(path)) return false;
  return extension == "SH" || extension == "DESKTOP" || HasExecutePermission(path);
}

// The path below the root; false for a path outside it. The root "/" and the working
// directory (no root) take every path below them.
bool BelowRoot(const std::string& path, const std::string& root, std::string& relative) {
  // The closing "/" keeps neighbours apart: root "/data" takes "/data/x" as "x" but not
  // "/database/x".
  const std::string prefix = AddBackslash(root);
  // An empty prefix matches every string, so absolute paths are ruled out separately when there is
  // no root.
  if (!path.starts_with(prefix) || (prefix.empty() && path.starts_with('/'))) return false;
  relative = path.substr(prefix.size());
  return true;
}

void ReportNotOpened(const std::string& path) {
  ShowInfo(path + "\r" + "konnte nicht geöffnet werden!", true);
}

}  // namespace

std::string ProgramDir() { return PathPart(ProgramFilePath()); }

std::string ProgramFileName() { return NamePart(ProgramFilePath()); }

std::string IniFileName() { return ProgramDataLocation().settingsFile; }

std::string HandbookFileName() {
  constexpr char kHandbook[] = "handbuch.html";
  const std::string beside = ProgramDir() + kHandbook;
  if (FileExists(beside)) return beside;
  // The documentation folder relative to the installed program's folder, from the build.
  const std::string installed = ProgramDir() + HANDBOOK_DIR_FROM_PROGRAM + "/" + kHandbook;
  // With no handbook in either place the path beside the program is returned, so the result is
  // never empty but may name a missing file.
  return FileExists(installed) ? installed : beside;
}

std::string ChangeExtension(const std::string& name, const std::string& extension) {
  const size_t dot = name.rfind('.');
  // A dot in a folder name does not count: "/a.b/c" with "txt" becomes "/a.b/c.txt", while
  // "x.tar.gz" becomes "x.tar.txt".
  const bool hasExtension = dot != std::string::npos && dot >= NameStart(name);
  return (hasExtension ? name.substr(0, dot) : name) + "." + extension;
}

// Keeps the closing "/", so PathPart plus NamePart gives the path again.
std::string PathPart(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string NamePart(const std::string& path) { return path.substr(NameStart(path)); }

std::string AddBackslash(const std::string& path) {
  // Empty stays empty, because a "/" would turn the working directory into the root.
  return path.empty() || path.ends_with('/') ? path : path + "/";
}

std::string RemoveBackslash(const std::string& path) {
  return path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
}

// A closing "/" counts as a level: "/a/b" gives "/a", but "/a/b/" gives "/a/b".
std::string CutLastLevel(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LastLevel(const std::string& path) {
  // The root "/" stands where a drive stood: "/a" gives "a" and "/" nothing.
  if (path.find('/') == std::string::npos) return path;
  return path.substr(CutLastLevel(path).size() + 1);
}

std::string UpperExtension(const std::string& path) {
  const std::string name = NamePart(path);
  if (name.size() < 2) return std::string();
  // The search starts one before the last byte, so a closing dot starts no extension: "name."
  // gives nothing. The size check above keeps the subtraction from wrapping.
  const size_t dot = name.rfind('.', name.size() - 2);
  if (dot == std::string::npos) return std::string();
  return LeftChars(AnsiUpperCase(name.substr(dot + 1)), kMaxExtensionLength);
}

CopyResult CopyOneFile(const std::string& source, const std::string& target, bool overwrite,
                       bool clearReadOnly, const std::string& targetRoot, int sourceDirectoryFd) {
  std::string fullTarget = target;
  // A target ending in "/" is a folder: "/z/" with source "/a/f.txt" becomes "/z/f.txt".
  if (NamePart(fullTarget).empty()) fullTarget += NamePart(source);
  const std::string previousErrorFileName = ErrorFileName;
  ErrorFileName = fullTarget + " ";

  // Preset so that a target outside the root, where nothing is copied, ends like a directory
  // error.
  CopyResult result{kErrorDirectory};
  std::string relative;
  if (BelowRoot(fullTarget, targetRoot, relative))
    result = CopyFileBelowRoot(source, sourceDirectoryFd, targetRoot, relative, overwrite,
                               !clearReadOnly);
  // A directory error puts the earlier name back and success clears it; otherwise the name left is
  // that of the side that failed, the target unless the result says source.
  if (result.code == kErrorDirectory)
    ErrorFileName = previousErrorFileName;
  else if (result.code == 0)
    ErrorFileName.clear();
  else if (result.side == CopySide::kSource)
    ErrorFileName = source + " ";
  return result;
}

int32_t NarrowTargetFolder(const std::string& folder, const std::string& targetRoot,
                           int sourceFolderFd) {
  std::string relative;
  // The added "/" lets the root itself pass, with an empty relative path.
  if (!BelowRoot(AddBackslash(folder), targetRoot, relative)) return kErrorDirectory;
  return NarrowDirectoryBelowRoot(targetRoot, relative, sourceFolderFd);
}

void OpenInTextEditor(const std::string& path) {
  int result = StartFile("notepad.exe", path, "", kShowNormal);
  // Only a missing association leads to this second try, whose result replaces the first; other
  // failures go straight to the report.
  if (result == kNoAssociation) result = StartFile(path, "", "", kShowNormal);
  if (result <= 32) ReportNotOpened(path);
}

void OpenTextFile(const std::string& path) {
  const std::string extension = UpperExtension(path);
  if (extension == "RTF") {
    StartFile("wordpad.exe", path, "", kShowNormal);
  } else if (IsRunnable(path, extension)) {
    // The editor is named outright, since starting the path itself could run the file.
    StartFile("notepad.exe", path, "", kShowNormal);
  } else if (StartFile(path, "", "", kShowNormal) <= 32 &&
             StartFile("notepad.exe", path, "", kShowNormal) <= 32) {
    // Reached only after both the file's own program and the editor failed to start.
    ReportNotOpened(path);
  }
}
