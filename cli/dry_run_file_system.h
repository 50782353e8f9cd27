#pragma once

#include <memory>
#include <string>

#include "rename/file_system.h"

namespace rescase::cli {

// A file system that lists, tests and opens folders through another one but
// renames nothing: a rename answers what the real one would most likely
// answer, so a walk over it visits the same entries in the same order and
// reports the renames and name collisions of a real run.
//
// Predicted are the refusals that can be seen in advance: a different entry
// of the same folder already holding the new name, also one that an earlier
// predicted rename gave it (two entries that lower to the same name: the
// later one is refused). Names are compared byte for byte. For the walk's
// renames that is also right on a volume that ignores case: a lower-case name
// differs from the entry's own only in case, so an entry that matched it
// without regard to case would match the entry itself, and the volume cannot
// hold both. Refusals that only
// the attempt shows (read-only medium, permissions, an entry in use) are not
// predicted.
class DryRunFileSystem final : public FileSystem {
 public:
  explicit DryRunFileSystem(FileSystem& real) : real_(real) {}

  OpenedFolder openFolder(const std::string& folderText) override;

 private:
  FileSystem& real_;
};

}  // namespace rescase::cli
