#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

#include "android/names.h"
#include "rename/refusal.h"
#include "rename/walk.h"

namespace rescase::cli {

// What standard output says about a run, folder by folder, in the order the
// folders were given. Refusals and failures also go to standard error, as
// lines for people; standard output is the part for scripts.
class Report {
 public:
  virtual ~Report() = default;

  virtual void folderStarted(std::string_view folder) = 0;
  // Only when renames are listed (--verbose, --dry-run, --json), as they happen.
  virtual void entryRenamed(std::string_view path, std::string_view newName) = 0;
  virtual void entryRefused(const Refusal& refusal) = 0;
  // A level of the walk that a fault ended: its folder and the fault's words.
  virtual void levelFailed(std::string_view folder, std::string_view error) = 0;
  // A folder the walk left alone, with everything in it.
  virtual void folderSkipped(std::string_view path, SkipReason reason) = 0;
  // After a walk of a project rather than its res folder: how many of its
  // renames fall outside resource folders, so that a dry run shows a wrong
  // choice of folder before anything changes.
  virtual void renamesOutsideResourceFolders(std::uint64_t count) = 0;
  // Before an undo's folderFinished: how many of its entries are under
  // their old names already, taken back by an earlier undo of the same
  // journal, or never renamed by a run that was killed.
  virtual void renamesAlreadyUnderOldNames(std::uint64_t count) = 0;
  // A name that would still stop an Android build; standard error has it too.
  virtual void androidProblem(const AndroidProblem& problem) = 0;
  // An entry that an interrupted earlier run left under a temporary name,
  // back under `path`; standard error has it too.
  virtual void entryRecovered(std::string_view path, std::string_view temporaryName) = 0;
  virtual void folderFinished(const WalkSummary& summary, std::chrono::duration<double> taken) = 0;

  // A folder that was not converted at all; in place of folderStarted.
  virtual void folderUnusable(std::string_view folder, std::string_view problem) = 0;

  // After the last folder; `interruptedBy` names the signal that stopped
  // the run before its end, empty when none did.
  virtual void finished(std::string_view interruptedBy) = 0;
};

// One line per rename, "old path -> new name", and a summary line per folder
// unless `summaries` is false (--quiet).
std::unique_ptr<Report> textReport(std::ostream& out, bool dryRun, bool summaries);

// One JSON document, renames listed; the README lists its fields.
std::unique_ptr<Report> jsonReport(std::ostream& out, bool dryRun);

}  // namespace rescase::cli
