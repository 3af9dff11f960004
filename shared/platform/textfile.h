// The system's text files: code page 1252 with CR LF after every line; when a text
// holds a character that 1252 cannot hold, the whole file is UTF-8 with a byte-order
// mark instead. Reading takes a file starting with the UTF-8 byte-order mark as
// UTF-8 and every other file as 1252; CR LF, CR and LF all end a line, and a final
// line end makes no extra empty line. Files are replaced atomically.
#pragma once

#include <string>
#include <vector>

// False when the file does not exist or cannot be read (lines then empty).
bool ReadTextFile(const std::string& path, std::vector<std::string>& lines);
// Returns 0 or an error code (errorcodes.h).
int WriteTextFile(const std::string& path, const std::vector<std::string>& lines);

// Whole file as bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// Writes to a temporary file in the same directory, syncs it and renames it over the
// path, so a crash or a full disk never leaves a half-written file. 0 or an error code.
int WriteFileAtomic(const std::string& path, const std::string& bytes);
