// A check dialog without windows: rows in memory, every display call recorded, a hook
// that acts at the check's message passes (e.g. press "Abbrechen").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "arkivo/engine/checkdisplay.h"

class FakeCheckDisplay : public engine::CheckDisplay {
 public:
  struct Row {
    std::string source, target;
  };
  std::vector<Row> rows;
  std::string name = "Test";

  // Called at every message pass with its number (from 1).
  std::function<void(int pass)> onPump;

  std::map<int, std::string> results;  // the last result text per row
  std::vector<std::string> directoryTexts;
  int32_t sourceTotal = -1, toCopy = -1, found = -1, missing = -1;
  bool complete = false;
  std::vector<std::string> calls;  // "running", "finished"
  int pumps = 0;

  std::string result(int row) const {
    auto it = results.find(row);
    return it == results.end() ? "?" : it->second;
  }

  int rowCount() const override { return static_cast<int>(rows.size()); }
  std::string sourceDirectory(int row) const override { return rows.at(row - 1).source; }
  std::string targetDirectory(int row) const override { return rows.at(row - 1).target; }
  void setRowResult(int row, const std::string& text) override { results[row] = text; }
  std::string definitionName() const override { return name; }
  void setDirectoryText(const std::string& text) override { directoryTexts.push_back(text); }
  void setSourceTotal(int32_t total) override { sourceTotal = total; }
  void setCopyTotals(int32_t copyTotal, int32_t foundTotal) override {
    toCopy = copyTotal;
    found = foundTotal;
  }
  void setMissingFigure(int32_t figure, bool isComplete) override {
    missing = figure;
    complete = isComplete;
  }
  void switchToRunning() override { calls.push_back("running"); }
  void switchToFinished() override { calls.push_back("finished"); }
  void pump() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
};
