/*
 * Words a failed file copy in German, either as lines for the caller to use (CopyErrorLines) or
 * shown to the user at once (ShowCopyError). Both ask OwnLine first, so a failure it knows reads
 * the same in both. For the rest, CopyErrorLines has its own short wordings and falls back on
 * GetErrorText, while ShowCopyError leaves the text to ShowErrorCode.
 */
#include "arkivo/engine/copyerrors.h"

#include <optional>

#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/errorcodes.h"

namespace engine {

using namespace platform;

namespace {

// Any side other than kSource yields the target path.
const std::string& FailedFile(const FailedCopy& copy) {
  return copy.result.side == CopySide::kSource ? copy.source : copy.target;
}

// The line of a failure that the error texts do not word; none for the others.
std::optional<std::string> OwnLine(const FailedCopy& copy) {
  const CopyResult& result = copy.result;
  const std::string& source = copy.source;
  switch (result.code) {
    case kErrorInvalidName:
      return "Die Datei " + source +
             " wurde nicht kopiert: Ihr Name oder der eines ihrer Verzeichnisse ist auf dem "
             "Ziellaufwerk nicht zulässig.";
    case kErrorNameTaken: {
      // The name is appended directly to PathPart: target /mnt/b/Brief.txt and sameNameAs
      // brief.txt name /mnt/b/brief.txt. With sameNameAs empty, only the directory can be told.
      const std::string other = result.sameNameAs.empty()
                                    ? "den einer anderen Datei in " + PathPart(copy.target)
                                    : PathPart(copy.target) + result.sameNameAs;
      return "Die Datei " + source +
             " wurde nicht kopiert: Das Ziellaufwerk hält ihren Namen für " + "denselben wie " +
             other +
             ", da es Namen ohne Rücksicht auf Groß- und Kleinschreibung vergleicht. Bis eine "
             "der beiden Dateien umbenannt ist, endet jeder Lauf mit diesem Fehler.";
    }
    case kErrorFileTooLarge:
      return "Die Datei " + source +
             " wurde nicht kopiert: Sie ist zu groß für das Dateisystem des Ziellaufwerks "
             "(FAT nimmt höchstens 4 GiB je Datei auf).";
    case kErrorLinkNotStored:
      return "Die Verknüpfung " + source +
             " wurde nicht kopiert: Das Ziellaufwerk kann keine symbolischen Verknüpfungen "
             "speichern.";
    case kErrorSharingViolation:
      // Only on the source side does this code mean a file that changed while being read; on the
      // target side the general error text applies.
      if (result.side != CopySide::kSource) return std::nullopt;
      return "Die Datei " + source +
             " wurde während des Kopierens geändert und deshalb nicht kopiert.";
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> CopyErrorLines(const FailedCopy& copy) {
  if (std::optional<std::string> line = OwnLine(copy)) return {*line};
  const std::string& failed = FailedFile(copy);
  const std::string targetDirectory = PathPart(copy.target);
  switch (copy.result.code) {
    case kErrorFileNotFound:
      return {"Die Datei " + failed + " wurde nicht gefunden."};
    case kErrorPathNotFound:
      return {failed + ": Das Verzeichnis wurde nicht gefunden."};
    case kErrorAccessDenied:
      return {"Auf die Datei " + failed + " ist kein Zugriff möglich."};
    case kErrorWriteProtect:
      return {"Die Datei " + failed + " ist schreibgeschützt."};
    case kErrorDiskFull:
      // Names the source and the target directory whichever side reported the failure.
      return {copy.source + " konnte nicht nach " + targetDirectory +
              " kopiert werden. Der Datenträger ist voll."};
    case kErrorDirectory:
      return {targetDirectory + ": Das Zielverzeichnis konnte nicht angelegt werden."};
    default: {
      // ErrorFileName is set before the text is fetched, the same order as in ShowCopyError.
      ErrorFileName = failed + " ";
      std::string text;
      GetErrorText(copy.result.code, text);
      std::string joined;
      // Each carriage return becomes ": ", so "A\rB" ends up as the single line "A: B" below the
      // file's path.
      for (char c : text) {
        if (c == '\r')
          joined += ": ";
        else
          joined += c;
      }
      return {failed, joined};
    }
  }
}

// Returns the text of the failure as well as showing it.
std::string ShowCopyError(const FailedCopy& copy) {
  if (std::optional<std::string> line = OwnLine(copy)) {
    ShowNote(*line);
    return *line;
  }
  ErrorFileName = FailedFile(copy) + " ";
  return ShowErrorCode(copy.result.code);
}

}  // namespace engine
