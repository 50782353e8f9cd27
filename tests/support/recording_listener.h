#pragma once

#include <functional>
#include <string>
#include <vector>

#include "walk.h"

namespace rescase::test {

// A walk listener with no window: counts the pump calls, records every
// rename, recovery, refusal and failed level, and can run a test's own code
// inside the pump.
struct RecordingListener : WalkListener {
  int pumpCalls = 0;
  std::function<void()> onPump;
  std::vector<std::string> renames;  // "folder/old -> new"
  std::vector<std::string> recoveries;  // "folder/temporary -> final"
  std::vector<Refusal> refusals;
  std::vector<std::string> failedLevels;  // "folder/: error"

  void EntryListed() override {
    ++pumpCalls;
    if (onPump) onPump();
  }
  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override {
    renames.push_back(std::string(folderText) + std::string(oldName) + " -> " + std::string(newName));
  }
  void EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                      std::string_view finalName) override {
    recoveries.push_back(std::string(folderText) + std::string(temporaryName) + " -> " + std::string(finalName));
  }
  void EntryRefused(const Refusal& refusal) override { refusals.push_back(refusal); }
  void LevelFailed(std::string_view folderText, std::string_view error) override {
    failedLevels.push_back(std::string(folderText) + ": " + std::string(error));
  }
};

}  // namespace rescase::test
