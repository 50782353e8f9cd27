#pragma once

#include "rename/file_system.h"

namespace rescase::test {

// A file system for tests that must never reach one: it counts every folder
// it is asked to open and opens none, so a walk over it renames nothing.
class TripwireFileSystem final : public FileSystem {
 public:
  int opened = 0;

  OpenedFolder openFolder(const std::string&) override {
    ++opened;
    return OpenedFolder::failed(OpenedFolder::Problem::NoSuchFolder);
  }
};

}  // namespace rescase::test
