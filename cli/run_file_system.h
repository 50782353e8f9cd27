#pragma once

#include <memory>
#include <optional>

#include "cli/dry_run_file_system.h"
#include "cli/error_lines.h"
#include "cli/journal.h"
#include "cli/options.h"

namespace rescase::cli {

// What a run renames through, as its options say: for a dry run a file
// system that renames nothing; else the platform's, each rename written to
// a journal unless --no-journal. The journal is made first, so that a run
// that could not be taken back is not started: its constructor throws
// std::system_error then.
class RunFileSystem {
 public:
  explicit RunFileSystem(const Options& options);

  FileSystem& get() { return fileSystem_; }
  // Closes the journal, if there is one.
  void finish() {
    if (journal_) journal_->finish();
  }

 private:
  std::optional<Journal> journal_;
  DryRunFileSystem dryRun_;
  std::optional<JournalingFileSystem> journaling_;
  FileSystem& fileSystem_;
};

// A RunFileSystem, or null when its journal cannot be made: the line that
// says why is on `lines` then.
std::unique_ptr<RunFileSystem> runFileSystemFor(const Options& options, ErrorLines& lines);

}  // namespace rescase::cli
