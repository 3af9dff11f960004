// A synchronisation run dialog without windows: every display call recorded, a hook
// that acts at the run's message passes (e.g. press "&Abbrechen").
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "arkivo/engine/syncdisplay.h"

class FakeSyncDisplay : public engine::SyncDisplay {
 public:
  // Called at every message pass with its number (from 1).
  std::function<void(int pass)> onPump;

  std::map<int, std::vector<std::string>> resultCells;  // every text set, per row
  std::vector<std::string> currentFileTexts, countTexts;
  std::vector<std::string> calls;  // "running", "finished"
  int pumps = 0;

  std::string resultCell(int row) const {
    auto it = resultCells.find(row);
    return it == resultCells.end() || it->second.empty() ? std::string() : it->second.back();
  }

  void setResultCell(int row, const std::string& text) override {
    resultCells[row].push_back(text);
  }
  void setCurrentFileText(const std::string& text) override { currentFileTexts.push_back(text); }
  void setCountText(const std::string& text) override { countTexts.push_back(text); }
  void switchToRunning() override { calls.push_back("running"); }
  void switchToFinished() override { calls.push_back("finished"); }
  void pump() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
};
