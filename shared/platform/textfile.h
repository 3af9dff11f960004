// The system's text files: code page 1252 with CR LF after every line; when a text
// holds a character that 1252 cannot hold, or begins with the three characters whose
// 1252 bytes are those of the mark ("ï»¿"), the whole file is UTF-8 with a byte-order
// mark instead. Reading takes a file starting with the UTF-8 byte-order mark as
// UTF-8 and every other file as 1252; CR LF, CR and LF all end a line, and a final
// line end makes no extra empty line. Files are replaced atomically. No line holds CR
// or LF: such a line would come back as two.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Who may have written a file that was read: taken from the open file itself.
struct FileOrigin {
  bool ownedByUser = false;       // the process's effective user owns it
  bool writableByOthers = false;  // group or others may write it
};

// False when the file does not exist or cannot be read (lines then empty).
bool ReadTextFile(const std::string& path, std::vector<std::string>& lines);
// 0, kErrorFileNotFound when there is no file, or the code of why it could not be
// read (anything but a regular file in its place gives kErrorAccessDenied); lines
// are empty unless it was read.
int ReadTextFile(const std::string& path, std::vector<std::string>& lines, FileOrigin& origin);
// Returns 0 or an error code (errorcodes.h). A line holding CR or LF gives
// kErrorInvalidData and nothing is written.
int WriteTextFile(const std::string& path, const std::vector<std::string>& lines);

// The bytes of a text file of these lines, as WriteTextFile writes them; nullopt when a
// line holds CR or LF.
std::optional<std::string> EncodeTextLines(const std::vector<std::string>& lines);
// The lines of a text file of these bytes, as ReadTextFile gives them.
std::vector<std::string> DecodeTextLines(const std::string& bytes);

// True when the text holds CR or LF, which no line of a text file may hold.
bool HoldsLineBreak(std::string_view text);
// The text with every CR and LF made a blank, for a line built from texts that may
// hold them (file names in a log).
std::string LineBreaksAsBlanks(std::string text);

// Whole file as bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// The same with the reason: 0, kErrorFileNotFound when there is no file, or the code
// of why it could not be read (anything but a regular file in its place gives
// kErrorAccessDenied); bytes are empty unless it was read.
int ReadRegularFileBytes(const std::string& path, std::string& bytes);
// True when a read or a delete that failed with `code` found no file at the path:
// nothing is there, or a directory stands in the file's place (as a missing file, it
// is left to the next write to report). Any other failure means a file may be there.
bool NoFileThere(int code, const std::string& path);
// Writes to a temporary file in the same directory, syncs it and renames it over the
// path, so a crash or a full disk never leaves a half-written file. When the path is a
// link (or a chain of them), the file it names is replaced beside itself and the link
// stays. 0 or an error code.
int WriteFileAtomic(const std::string& path, const std::string& bytes);

}  // namespace platform
