#pragma once

#include <exception>
#include <initializer_list>
#include <vector>

#include "rename/walk.h"

namespace rescase::test {

// One walk heard by several listeners: each call goes to every one of them,
// in the order given. Each listener hears exactly one FolderLeft for each
// FolderEntered it heard, also when another one throws: for tests that set a
// listener that throws beside one that records.
class ListenerFanOut final : public WalkListener {
 public:
  ListenerFanOut(std::initializer_list<WalkListener*> listeners) : listeners_(listeners) {}

  void EntryListed() override {
    for (WalkListener* listener : listeners_) listener->EntryListed();
  }

  // True when any of them asks.
  bool StopRequested() override {
    for (WalkListener* listener : listeners_)
      if (listener->StopRequested()) return true;
    return false;
  }

  void WalkStarted(std::string_view folderText) override {
    for (WalkListener* listener : listeners_) listener->WalkStarted(folderText);
  }

  void FolderEntered(std::string_view folderText, const FolderNames& names) override {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      try {
        (*it)->FolderEntered(folderText, names);
      } catch (...) {
        // The walk owes no FolderLeft for a FolderEntered that threw, and the
        // fault ends the level that holds the folder before its rename: those
        // that heard it entered hear it left now, under the name it keeps.
        const std::string_view name = folderNameOf(folderText);
        for (auto entered = listeners_.begin(); entered != it; ++entered) try {
            (*entered)->FolderLeft(folderText, name);
          } catch (...) {
          }
        throw;
      }
    }
  }

  void FolderLeft(std::string_view folderText, std::string_view finalName) override {
    std::exception_ptr first;
    for (WalkListener* listener : listeners_) try {
        listener->FolderLeft(folderText, finalName);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    if (first) std::rethrow_exception(first);
  }

  void EntryFinished(std::string_view folderText, std::string_view finalName, Entry::Kind kind) override {
    for (WalkListener* listener : listeners_) listener->EntryFinished(folderText, finalName, kind);
  }

  void EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                      std::string_view finalName) override {
    for (WalkListener* listener : listeners_) listener->EntryRecovered(folderText, temporaryName, finalName);
  }

  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override {
    for (WalkListener* listener : listeners_) listener->EntryRenamed(folderText, oldName, newName);
  }

  void EntryRefused(const Refusal& refusal) override {
    for (WalkListener* listener : listeners_) listener->EntryRefused(refusal);
  }

  void LevelFailed(std::string_view folderText, std::string_view error) override {
    for (WalkListener* listener : listeners_) listener->LevelFailed(folderText, error);
  }

  void FolderSkipped(std::string_view path, SkipReason reason) override {
    for (WalkListener* listener : listeners_) listener->FolderSkipped(path, reason);
  }

  // The first reason that one of them gives.
  std::optional<SkipReason> ReasonToKeepName(std::string_view folderText, std::string_view name) override {
    for (WalkListener* listener : listeners_)
      if (std::optional<SkipReason> reason = listener->ReasonToKeepName(folderText, name)) return reason;
    return std::nullopt;
  }

 private:
  std::vector<WalkListener*> listeners_;
};

}  // namespace rescase::test
