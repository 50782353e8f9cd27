#pragma once

#include <functional>
#include <string>
#include <vector>

#include "walk.h"

namespace rescase::test {

// A walk host with no window: counts the pump calls, records every message,
// rename and refusal, and can run a test's own code inside the pump.
struct RecordingHost : WalkHost {
  int pumpCalls = 0;
  std::function<void()> onPump;
  std::vector<std::string> messages;
  std::vector<std::string> renames;  // "folder/old -> new"
  std::vector<Refusal> refusals;

  void ProcessPendingEvents() override {
    ++pumpCalls;
    if (onPump) onPump();
  }
  void ShowMessageBox(std::string_view text) override { messages.emplace_back(text); }
  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override {
    renames.push_back(std::string(folderText) + std::string(oldName) + " -> " + std::string(newName));
  }
  void EntryRefused(const Refusal& refusal) override { refusals.push_back(refusal); }
};

}  // namespace rescase::test
