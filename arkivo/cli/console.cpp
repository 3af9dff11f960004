/*
 * Writes a command's lines and keeps one rewritable progress line out of their way. A caller asks
 * due, then hands its text to paint, which remembers that something is shown. WriteLine calls
 * clear before it writes, so no line is appended to leftover progress text.
 */
#include "arkivo/cli/console.h"

#include <ostream>

#include "shared/timeproc.h"

namespace cli {

namespace {

constexpr std::chrono::milliseconds kPaintInterval(100);
// Clears from the cursor to the end of the line.
constexpr char kClearToEnd[] = "\x1b[K";

}  // namespace

std::string OneLine(const std::string& text) {
  // Only "\r" is dropped at the start, and a text of nothing else becomes empty: "\r\rA\nB" gives
  // "A B".
  const size_t start = text.find_first_not_of('\r');
  if (start == std::string::npos) return std::string();
  std::string line = text.substr(start);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  return line;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  size_t start = 0;
  // Empty cells keep their place: "a\r\rb" gives three cells, an empty row gives one empty cell.
  for (size_t end; (end = row.find('\r', start)) != std::string::npos; start = end + 1)
    cells.push_back(row.substr(start, end - start));
  cells.push_back(row.substr(start));
  return cells;
}

bool ProgressLine::due() {
  if (columns_ <= 0) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextPaint_) return false;
  // A true answer uses up the interval, whether or not the caller then paints.
  nextPaint_ = now + kPaintInterval;
  return true;
}

void ProgressLine::paint(const std::string& text) {
  if (columns_ <= 0) return;
  // One column stays free: a line that fills the terminal would wrap.
  out_ << '\r' << ShortenText(OneLine(text), columns_ - 1) << kClearToEnd << std::flush;
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  out_ << '\r' << kClearToEnd << std::flush;
  shown_ = false;
}

void WriteLine(ProgressLine& progress, std::ostream& stream, const std::string& line) {
  progress.clear();
  stream << line << std::endl;
}

}  // namespace cli
