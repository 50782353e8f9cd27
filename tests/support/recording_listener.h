#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rename/walk.h"

namespace rescase::test {

// A walk listener with no window: counts the pump calls, records every
// rename, recovery, refusal, failed level and finished entry, checks that
// folders are left in the order they were entered, can run a test's own
// code inside the pump and ask the walk to stop.
struct RecordingListener : WalkListener {
  int pumpCalls = 0;
  std::function<void()> onPump;
  bool stop = false;
  std::vector<std::string> renames;  // "folder/old -> new"
  std::vector<std::string> recoveries;  // "folder/temporary -> final"
  std::vector<Refusal> refusals;
  std::vector<std::string> failedLevels;  // "folder/: error"
  std::vector<std::string> finished;      // "folder/name", entries not entered
  std::vector<std::string> openFolders;   // entered and not yet left, the innermost last
  std::vector<std::string> leftFolders;   // "folder/ -> final name", in the order left
  std::vector<std::string> misplacedLeaves;  // left while not the innermost open folder

  void EntryListed() override {
    ++pumpCalls;
    if (onPump) onPump();
  }
  bool StopRequested() override { return stop; }
  void FolderEntered(std::string_view folderText, const FolderNames&) override { openFolders.emplace_back(folderText); }
  void FolderLeft(std::string_view folderText, std::string_view finalName) override {
    if (openFolders.empty() || openFolders.back() != folderText)
      misplacedLeaves.emplace_back(folderText);
    else
      openFolders.pop_back();
    leftFolders.push_back(std::string(folderText) + " -> " + std::string(finalName));
  }
  void EntryFinished(std::string_view folderText, std::string_view finalName, Entry::Kind) override {
    finished.push_back(std::string(folderText) + std::string(finalName));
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
