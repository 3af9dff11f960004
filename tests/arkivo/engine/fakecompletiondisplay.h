// A completion dialog without windows: the list as texts, every display call recorded,
// a hook that acts at the completion's message passes (e.g. press "&Abbrechen").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "arkivo/engine/backupcompletion.h"
#include "arkivo/engine/completiondisplay.h"

class FakeCompletionDisplay : public engine::CompletionDisplay {
 public:
  struct Row {
    bool ticked = false;
    std::string countText;
  };
  std::vector<Row> rows;
  int32_t figure = -1;
  bool ergaenzenEnabled = false;
  bool stopShown = false;
  std::vector<std::string> countTexts;  // every count text set, as "row: text"
  int pumps = 0;
  std::function<void(int pass)> onPump;

  void clearRows() override { rows.clear(); }
  void addRow(const engine::CompletionRow& row) override {
    rows.push_back({row.ticked, row.countText});
  }
  void removeRow(size_t row) override { rows.erase(rows.begin() + static_cast<long>(row)); }
  void setRowTicked(size_t row, bool ticked) override { rows.at(row).ticked = ticked; }
  void setRowCountText(size_t row, const std::string& text) override {
    rows.at(row).countText = text;
    countTexts.push_back(std::to_string(row) + ": " + text);
  }
  void keepRowInView(size_t) override {}
  void showSelection(int32_t shown, bool anyTicked) override {
    figure = shown;
    ergaenzenEnabled = anyTicked;
  }
  void switchToRunning() override {
    ergaenzenEnabled = false;
    stopShown = true;
  }
  void switchToFinished() override { stopShown = false; }
  void pump() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
};
