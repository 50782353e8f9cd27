#pragma once

#include <cerrno>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>
#include <string>
#include <utility>

#include "rename/file_system.h"
#include "tests/support/forwarding_listing.h"

namespace rescase::test {

// The real file system with faults at chosen folders, each named by its text
// as the walk builds it (ending in the separator): those in `unlisted`
// cannot be listed, and the listings of those in `failing` throw at their
// first entry; the renames of entries named in `failingRenames` fail as
// with an I/O error. `currentFolder` is the folder whose listing the walk
// read last, so that a test can inject a fault of its own at a chosen place.
class FaultyFileSystem final : public FileSystem {
 public:
  std::set<std::string> unlisted, failing, failingRenames;
  std::string currentFolder;

  OpenedFolder openFolder(const std::string& folderText) override {
    return open(folderText, [&] { return nativeFileSystem().openFolder(folderText); });
  }

 private:
  class Listing final : public ForwardingListing {
   public:
    Listing(std::unique_ptr<FolderListing> real, std::string folderText, FaultyFileSystem& owner)
        : ForwardingListing(std::move(real)), folderText_(std::move(folderText)), owner_(owner) {}
    const Entry* next() override {
      owner_.currentFolder = folderText_;
      if (owner_.failing.contains(folderText_)) throw std::runtime_error("injected");
      return ForwardingListing::next();
    }
    OpenedFolder openFolder(const Entry& entry) override {
      return owner_.open(folderText_ + entry.name + kSeparator, [&] { return ForwardingListing::openFolder(entry); });
    }
    RenameResult rename(const Entry& entry, std::string_view newName) override {
      if (owner_.failingRenames.contains(entry.name)) throw std::system_error(EIO, std::generic_category(), "rename");
      return ForwardingListing::rename(entry, newName);
    }

   private:
    std::string folderText_;
    FaultyFileSystem& owner_;
  };

  template <class OpenReal>
  OpenedFolder open(const std::string& folderText, OpenReal openReal) {
    if (unlisted.contains(folderText)) return OpenedFolder::failed(OpenedFolder::Problem::CannotList, "Input/output error");
    OpenedFolder real = openReal();
    if (!real.listing) return real;
    return OpenedFolder::opened(std::make_unique<Listing>(std::move(real.listing), folderText, *this));
  }
};

}  // namespace rescase::test
