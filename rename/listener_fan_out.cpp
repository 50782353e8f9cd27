#include "rename/listener_fan_out.h"

#include <exception>

namespace rescase {

void ListenerFanOut::EntryListed() {
  for (WalkListener* listener : listeners_) listener->EntryListed();
}

bool ListenerFanOut::StopRequested() {
  for (WalkListener* listener : listeners_)
    if (listener->StopRequested()) return true;
  return false;
}

void ListenerFanOut::WalkStarted(std::string_view folderText) {
  for (WalkListener* listener : listeners_) listener->WalkStarted(folderText);
}

void ListenerFanOut::FolderEntered(std::string_view folderText, const FolderNames& names) {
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

void ListenerFanOut::FolderLeft(std::string_view folderText, std::string_view finalName) {
  std::exception_ptr first;
  for (WalkListener* listener : listeners_) try {
      listener->FolderLeft(folderText, finalName);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  if (first) std::rethrow_exception(first);
}

void ListenerFanOut::EntryFinished(std::string_view folderText, std::string_view finalName, Entry::Kind kind) {
  for (WalkListener* listener : listeners_) listener->EntryFinished(folderText, finalName, kind);
}

void ListenerFanOut::EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                                    std::string_view finalName) {
  for (WalkListener* listener : listeners_) listener->EntryRecovered(folderText, temporaryName, finalName);
}

void ListenerFanOut::EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) {
  for (WalkListener* listener : listeners_) listener->EntryRenamed(folderText, oldName, newName);
}

void ListenerFanOut::EntryRefused(const Refusal& refusal) {
  for (WalkListener* listener : listeners_) listener->EntryRefused(refusal);
}

void ListenerFanOut::LevelFailed(std::string_view folderText, std::string_view error) {
  for (WalkListener* listener : listeners_) listener->LevelFailed(folderText, error);
}

void ListenerFanOut::FolderSkipped(std::string_view path, SkipReason reason) {
  for (WalkListener* listener : listeners_) listener->FolderSkipped(path, reason);
}

std::optional<SkipReason> ListenerFanOut::ReasonToKeepName(std::string_view folderText, std::string_view name) {
  for (WalkListener* listener : listeners_)
    if (std::optional<SkipReason> reason = listener->ReasonToKeepName(folderText, name)) return reason;
  return std::nullopt;
}

}  // namespace rescase
