#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "rename/file_system.h"
#include "tests/support/forwarding_listing.h"

namespace rescase::test {

// The native file system, but every rename gives `answer` and changes
// nothing on disk: Renamed makes a walk over it a dry run that predicts
// every rename, a refusal one that leaves every name as it is.
class AnsweringFileSystem final : public FileSystem {
 public:
  explicit AnsweringFileSystem(RenameResult answer) : answer_(std::move(answer)) {}

  OpenedFolder openFolder(const std::string& folderText) override {
    return wrap(nativeFileSystem().openFolder(folderText));
  }

 private:
  class Listing final : public ForwardingListing {
   public:
    Listing(std::unique_ptr<FolderListing> real, AnsweringFileSystem& owner)
        : ForwardingListing(std::move(real)), owner_(owner) {}
    RenameResult rename(const Entry&, std::string_view) override { return owner_.answer_; }
    OpenedFolder openFolder(const Entry& entry) override { return owner_.wrap(ForwardingListing::openFolder(entry)); }

   private:
    AnsweringFileSystem& owner_;
  };

  OpenedFolder wrap(OpenedFolder opened) {
    if (opened.listing) opened.listing = std::make_unique<Listing>(std::move(opened.listing), *this);
    return opened;
  }

  RenameResult answer_;
};

}  // namespace rescase::test
