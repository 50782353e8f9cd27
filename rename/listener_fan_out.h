#pragma once

#include <initializer_list>
#include <vector>

#include "rename/walk.h"

namespace rescase {

// One walk heard by several listeners: each call goes to every one of them,
// in the order given. Each listener hears exactly one FolderLeft for each
// FolderEntered it heard, also when another one throws.
class ListenerFanOut final : public WalkListener {
 public:
  ListenerFanOut(std::initializer_list<WalkListener*> listeners) : listeners_(listeners) {}

  void EntryListed() override;
  // True when any of them asks.
  bool StopRequested() override;
  void WalkStarted(std::string_view folderText) override;
  void FolderEntered(std::string_view folderText, const FolderNames& names) override;
  void FolderLeft(std::string_view folderText, std::string_view finalName) override;
  void EntryFinished(std::string_view folderText, std::string_view finalName, Entry::Kind kind) override;
  void EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                      std::string_view finalName) override;
  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override;
  void EntryRefused(const Refusal& refusal) override;
  void LevelFailed(std::string_view folderText, std::string_view error) override;
  void FolderSkipped(std::string_view path, SkipReason reason) override;
  // The first reason that one of them gives.
  std::optional<SkipReason> ReasonToKeepName(std::string_view folderText, std::string_view name) override;

 private:
  std::vector<WalkListener*> listeners_;
};

}  // namespace rescase
