// A run dialog without windows: rows in memory, every display call recorded, hooks
// that act at the run's message passes and file starts (e.g. press "Abbrechen").
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "arkivo/engine/rundisplay.h"

class FakeRunDisplay : public engine::RunDisplay {
 public:
  struct Row {
    std::string source, target;
  };
  std::vector<Row> rows;
  bool dirDateOption = false;
  bool quitOption = false;
  std::string name = "Test";

  // Called at every message pass with its number (from 1).
  std::function<void(int pass)> onPump;
  // Called with every current-file text, before the copy of that file.
  std::function<void(const std::string& text)> onCurrentFile;
  // Called with every result-cell text before it is set (may throw).
  std::function<void(int row, const std::string& text)> onResultCell;
  // Called when the grid row's source directory is read (may throw).
  std::function<void(int row)> onSourceRead;

  // What the run did to the dialog.
  std::map<int, std::vector<std::string>> resultCells;  // every text set, per row
  std::vector<std::string> currentFileTexts, countTexts;
  std::vector<std::string> calls;  // "running", "finished", "quit off", "close 3"
  int pumps = 0;

  std::string resultCell(int row) const {
    auto it = resultCells.find(row);
    return it == resultCells.end() || it->second.empty() ? std::string() : it->second.back();
  }

  int rowCount() const override { return static_cast<int>(rows.size()); }
  std::string sourceDirectory(int row) const override {
    if (onSourceRead) onSourceRead(row);
    return rows.at(row - 1).source;
  }
  std::string targetDirectory(int row) const override { return rows.at(row - 1).target; }
  void setResultCell(int row, const std::string& text) override {
    if (onResultCell) onResultCell(row, text);
    resultCells[row].push_back(text);
  }
  void setCurrentFileText(const std::string& text) override {
    currentFileTexts.push_back(text);
    if (onCurrentFile) onCurrentFile(text);
  }
  void setCountText(const std::string& text) override { countTexts.push_back(text); }
  void switchToRunning() override { calls.push_back("running"); }
  void switchToFinished() override { calls.push_back("finished"); }
  void pump() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  bool checkDirDate() const override { return dirDateOption; }
  bool quitOptionOn() const override { return quitOption; }
  void switchOffQuitOption() override {
    quitOption = false;
    calls.push_back("quit off");
  }
  void closeSoThatProgramEnds() override { calls.push_back("close 3"); }
  std::string definitionName() const override { return name; }
};
