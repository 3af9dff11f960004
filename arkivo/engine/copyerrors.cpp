#include "arkivo/engine/copyerrors.h"

#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/errorcodes.h"

namespace engine {

using namespace platform;

std::vector<std::string> CopyErrorLines(int32_t code, const std::string& source,
                                        const std::string& targetDirectory) {
  const std::string target = AddBackslash(targetDirectory) + NamePart(source);
  switch (code) {
    case kErrorFileNotFound:
      return {"Die Datei " + source + " wurde nicht gefunden."};
    case kErrorPathNotFound:
      return {source + ": Das Verzeichnis wurde nicht gefunden."};
    case kErrorAccessDenied:
      return {"Auf die Datei " + target + " ist kein Zugriff möglich."};
    case kErrorWriteProtect:
      return {"Die Datei " + target + " ist schreibgeschützt."};
    case kErrorDiskFull:
      return {target + " konnte nicht nach " + targetDirectory +
              " kopiert werden. Der Datenträger ist voll."};
    case kErrorDirectory:
      return {targetDirectory + ": Das Zielverzeichnis konnte nicht angelegt werden."};
    default: {
      std::string text;
      GetErrorText(code, text);
      std::string joined;
      for (char c : text) {
        if (c == '\r')
          joined += ": ";
        else
          joined += c;
      }
      return {target, joined};
    }
  }
}

}  // namespace engine
