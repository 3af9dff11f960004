// The one bridge between the core's texts (std::string, UTF-8) and Qt's texts.
#pragma once

#include <QString>
#include <string>

namespace widgets {

// Bytes that are not valid UTF-8 (a Linux file name may hold them) come out as U+FFFD,
// so ToStdString(ToQString(bytes)) need not give the same bytes back: where the bytes
// name a file, keep the bytes themselves.
inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

}  // namespace widgets
