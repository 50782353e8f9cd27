#include "cli/dry_run_file_system.h"

#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace rescase::cli {
namespace {

// The walk's listing of a folder passes through unchanged; a second listing
// of the same folder, read to its end and closed when the folder is opened,
// gives the names that renames are checked against. So one folder's names
// are held for each open level, and one listing more than in a real walk is
// open, only while it is read.
class DryRunListing final : public FolderListing {
 public:
  DryRunListing(std::unique_ptr<FolderListing> walked, OpenedFolder names) : walked_(std::move(walked)) {
    // Predictions from names that could not be read would be guesses.
    if (names.problem == OpenedFolder::Problem::CannotList) throw std::runtime_error(names.error);
    if (!names.listing) return;  // gone since the first listing: nothing holds a name
    while (const Entry* entry = names.listing->next()) takenNames_.insert(entry->name);
  }

  const Entry* next() override { return walked_->next(); }
  bool isFolder(const Entry& entry) override { return walked_->isFolder(entry); }
  FolderListing& entrySource() override { return walked_->entrySource(); }

  OpenedFolder openFolder(const Entry& entry) override {
    OpenedFolder walked = walked_->openFolder(entry);
    if (!walked.listing) return walked;
    return OpenedFolder::opened(std::make_unique<DryRunListing>(std::move(walked.listing), walked_->openFolder(entry)));
  }

  bool holdsFile(const Entry& folder, std::string_view name) override { return walked_->holdsFile(folder, name); }
  std::string identify(const Entry& entry) override { return walked_->identify(entry); }

  RenameResult rename(const Entry& entry, std::string_view newName) override {
    if (newName == entry.name) return RenameResult::renamed();
    std::string name(newName);
    if (takenNames_.contains(name)) {
      // As the layer does where a reservation that a killed run left is in
      // the way: the entry that is one goes, one under the name makes way.
      if (walked_->holdsLeftReservation(entry.name)) {
        takenNames_.erase(entry.name);
        return RenameResult::vanished();
      }
      if (!walked_->holdsLeftReservation(name)) return RenameResult::refused(RefusalReason::NameTaken);
    }
    takenNames_.erase(entry.name);
    takenNames_.insert(std::move(name));
    return RenameResult::renamed();
  }

  RenameResult moveUp(const Entry&, std::string_view, std::string_view newName) override {
    std::string name(newName);
    if (takenNames_.contains(name) && !walked_->holdsLeftReservation(name))
      return RenameResult::refused(RefusalReason::NameTaken);
    takenNames_.insert(std::move(name));
    return RenameResult::renamed();
  }

  // The folder stays on disk, but is gone for the names renames are checked against.
  bool removeEmptyFolder(const Entry& folder) override { return takenNames_.erase(folder.name) == 1; }
  bool holdsLeftReservation(std::string_view name) override { return walked_->holdsLeftReservation(name); }

 private:
  std::unique_ptr<FolderListing> walked_;
  std::unordered_set<std::string> takenNames_;
};

}  // namespace

OpenedFolder DryRunFileSystem::openFolder(const std::string& folderText) {
  OpenedFolder walked = real_.openFolder(folderText);
  if (!walked.listing) return walked;
  return OpenedFolder::opened(std::make_unique<DryRunListing>(std::move(walked.listing), real_.openFolder(folderText)));
}

}  // namespace rescase::cli
