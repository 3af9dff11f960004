// The directory scanner: a sorted text list, and a walk over a directory tree that
// keeps one entry per file and gathers the file extensions found.
#pragma once

#include <cstdint>
#include <set>
#include <string>

// Sorted list of texts, ascending by byte code (a prefix is less than the longer
// text); equal texts are kept side by side. Texts are cut to 255 characters.
class TListe {
 public:
  static constexpr size_t kMaxTextChars = 255;
  using const_iterator = std::multiset<std::string>::const_iterator;

  bool IsEmpty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }
  void Add(const std::string& text);

  // Entries added since the list was made or last cleared.
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::multiset<std::string> entries_;
};

// What the scan shows while it runs: the progress dialog, or a fake in tests.
class ScanDisplay {
 public:
  virtual ~ScanDisplay() = default;
  // Shows the dialog without waiting, paints it at once and focuses "Abbrechen".
  virtual void ShowAndFocus() = 0;
  virtual void hideDialog() = 0;
  // Lets pending window messages run (repaint, a click on "Abbrechen").
  virtual void pump() = 0;
  // The directory being searched; shown only while the dialog is visible.
  virtual void showDirectory(const std::string& directory) = 0;
  // Files found so far; shown only while the dialog is visible.
  virtual void showFileCount(int32_t count) = 0;

  // True while the scan may go on; "Abbrechen" sets it false.
  bool Running = false;
};

class tScanDir : public TListe {
 public:
  static constexpr int32_t kComplete = 1;
  static constexpr int32_t kCancelled = 2;
  static constexpr size_t kMaxExtensionChars = 20;

  explicit tScanDir(ScanDisplay& dialog) : dialog_(dialog) {}

  // Add of the text in upper case by the ANSI rules.
  void AddUpper(const std::string& text);
  // Walks the directory (and, when recursive, its subdirectories) with the progress
  // dialog shown; 1 when complete, 2 when cancelled. extensions receives Extensions
  // in both cases. While one scan runs, another Scan returns 2 at once and leaves
  // the running one and extensions alone.
  int32_t Scan(const std::string& directory, const std::string& mask, std::string& extensions,
               bool recursive);
  // The recursive walk of Scan: files matching the mask first, then the
  // subdirectories that are not hidden.
  int32_t ScanTree(std::string directory, const std::string& mask, bool recursive);

  // ".*" and one line "." + extension per extension found, lines joined by CR.
  std::string Extensions;

 private:
  void NoteExtension(const std::string& fileName);

  ScanDisplay& dialog_;
};
