/*
 * Picks the file system for a run from its options and turns a journal that cannot be made into an
 * error line and a null result. A dry run takes precedence over the journal choice, so it creates
 * no journal.
 */
#include "cli/run_file_system.h"

#include <system_error>

namespace rescase::cli {
namespace {

std::optional<Journal> journalFor(const Options& options) {
  if (options.dryRun || options.journal.kind == JournalChoice::Kind::None) return std::nullopt;
  return std::optional<Journal>(std::in_place, options.journal.file);
}

}  // namespace

// Members are initialised in the order the class declares them: journaling_ needs journal_ to
// exist, and fileSystem_ may refer to either file system member.
RunFileSystem::RunFileSystem(const Options& options)
    : journal_(journalFor(options)),
      dryRun_(nativeFileSystem()),
      journaling_(journal_ ? std::optional<JournalingFileSystem>(std::in_place, nativeFileSystem(), *journal_)
                           : std::nullopt),
      fileSystem_(options.dryRun ? static_cast<FileSystem&>(dryRun_)
                  : journaling_  ? static_cast<FileSystem&>(*journaling_)
                                 : nativeFileSystem()) {}

std::unique_ptr<RunFileSystem> runFileSystemFor(const Options& options, ErrorLines& lines) {
  try {
    return std::make_unique<RunFileSystem>(options);
  } catch (const std::system_error& fault) {
    lines.write({"rescase-cli: cannot write the journal: ", fault.what(),
                 "; nothing was renamed (--no-journal runs without one)"});
    return nullptr;
  }
}

}  // namespace rescase::cli
