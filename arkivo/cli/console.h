// The command's two streams: its lines, and on a terminal one progress line that is
// rewritten in place.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// A text of the system as one line: the leading line breaks of short box texts
// dropped, every other line break a blank.
std::string OneLine(const std::string& text);

// The cells of a grid row given as one text with "\r" between them.
std::vector<std::string> Cells(const std::string& row);

// The progress line on a terminal of the given width (0: no terminal, nothing is ever
// shown). It is painted at most ten times a second, cut to the width, and cleared
// before any other line is written.
class ProgressLine {
 public:
  ProgressLine(std::ostream& out, int columns) : out_(out), columns_(columns) {}

  // Whether a paint would show now; callers build the text only then.
  bool due();
  void paint(const std::string& text);
  // Removes the line, if one is shown, so that the next line starts clean.
  void clear();

 private:
  std::ostream& out_;
  int columns_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point nextPaint_;
};

// Writes a line on the stream, after clearing the progress line, and flushes it, so a
// journal or a pipe gets every line when it happens.
void WriteLine(ProgressLine& progress, std::ostream& stream, const std::string& line);

}  // namespace cli
