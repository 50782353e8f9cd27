/*
 * Base for test listings that wrap a real one: a subclass changes some calls and reaches the
 * wrapped listing through this class's versions of them.
 */
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "rename/file_system.h"

namespace rescase::test {

// A listing that passes every call on to a real one: a test's decorator
// overrides only what it changes.
class ForwardingListing : public FolderListing {
 public:
  // Takes ownership; `real` must not be null, since the calls below dereference it unchecked.
  explicit ForwardingListing(std::unique_ptr<FolderListing> real) : real_(std::move(real)) {}

  const Entry* next() override { return real_->next(); }
  bool isFolder(const Entry& entry) override { return real_->isFolder(entry); }
  // Hands back the real subfolder listing undecorated, so a decorator meant to act at deeper
  // levels must override this and wrap the result.
  OpenedFolder openFolder(const Entry& entry) override { return real_->openFolder(entry); }
  bool holdsFile(const Entry& folder, std::string_view name) override { return real_->holdsFile(folder, name); }
  RenameResult rename(const Entry& entry, std::string_view newName) override { return real_->rename(entry, newName); }
  // Goes straight to the real listing, so a subclass's `rename` override does not see these moves.
  RenameResult moveUp(const Entry& folder, std::string_view name, std::string_view newName) override {
    return real_->moveUp(folder, name, newName);
  }
  bool removeEmptyFolder(const Entry& folder) override { return real_->removeEmptyFolder(folder); }
  bool holdsLeftReservation(std::string_view name) override { return real_->holdsLeftReservation(name); }
  std::string identify(const Entry& entry) override { return real_->identify(entry); }

 private:
  std::unique_ptr<FolderListing> real_;
};

}  // namespace rescase::test
