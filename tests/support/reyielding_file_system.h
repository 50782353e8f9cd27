#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "rename/file_system.h"
#include "tests/support/forwarding_listing.h"

namespace rescase::test {

// The native file system, but each listing, once read to its end, yields
// every entry it renamed once more under its new name, as a listing may
// when entries are renamed while it is open: on every machine, where a real
// listing does so only now and then.
class ReyieldingFileSystem final : public FileSystem {
 public:
  int yieldedAgain = 0;  // so that a test sees the listings did their part

  OpenedFolder openFolder(const std::string& folderText) override {
    return wrap(nativeFileSystem().openFolder(folderText));
  }

 private:
  class Listing final : public ForwardingListing {
   public:
    Listing(std::unique_ptr<FolderListing> real, ReyieldingFileSystem& owner)
        : ForwardingListing(std::move(real)), owner_(owner) {}

    const Entry* next() override {
      if (!realEnded_) {
        if (const Entry* entry = ForwardingListing::next()) return entry;
        realEnded_ = true;
      }
      if (renamed_.empty()) return nullptr;
      again_ = std::move(renamed_.front());
      renamed_.pop_front();
      ++owner_.yieldedAgain;
      return &again_;
    }

    RenameResult rename(const Entry& entry, std::string_view newName) override {
      RenameResult result = ForwardingListing::rename(entry, newName);
      if (result.outcome == RenameResult::Outcome::Renamed) renamed_.push_back({std::string(newName), entry.kind});
      return result;
    }

    OpenedFolder openFolder(const Entry& entry) override { return owner_.wrap(ForwardingListing::openFolder(entry)); }

   private:
    ReyieldingFileSystem& owner_;
    bool realEnded_ = false;
    std::deque<Entry> renamed_;
    Entry again_;
  };

  OpenedFolder wrap(OpenedFolder real) {
    if (!real.listing) return real;
    return OpenedFolder::opened(std::make_unique<Listing>(std::move(real.listing), *this));
  }
};

}  // namespace rescase::test
