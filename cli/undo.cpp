#include "cli/undo.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/error_lines.h"
#include "cli/journal.h"
#include "cli/progress_line.h"
#include "cli/refusal_words.h"
#include "cli/report.h"
#include "cli/run_file_system.h"
#include "cli/stop_signals.h"
#include "rename/temporary_name.h"

namespace rescase::cli {
namespace {

// The renames back, one record at a time, with the listing of the record's
// folder kept open while the records after it are in the same folder (the
// entries of one folder were renamed one after the other).
class Undo {
 public:
  Undo(FileSystem& fileSystem, bool dryRun, Report& report, ErrorLines& lines, bool listRenames)
      : fileSystem_(fileSystem), dryRun_(dryRun), report_(report), lines_(lines), listRenames_(listRenames) {}

  void takeBack(const JournalRecord& record) {
    FolderListing* listing = listingOf(record.folder);
    if (listing == nullptr) return refuse(record, RefusalReason::Gone, {});
    const Entry renamed{record.newName, Entry::Kind::Unknown, 0};
    const std::string found = listing->identify(renamed);
    if (found.empty()) {
      // Back under its old name already: by an undo that was cut short.
      if (!record.identity.empty() && listing->identify(Entry{record.oldName, Entry::Kind::Unknown, 0}) == record.identity)
        return;
      if (takeBackParked(record)) return;
      return refuse(record, RefusalReason::Gone, {});
    }
    if (found != record.identity) return refuse(record, RefusalReason::Replaced, {});
    const RenameResult result = listing->rename(renamed, record.oldName);
    switch (result.outcome) {
      case RenameResult::Outcome::Renamed:
        ++summary_.renamed;
        if (listRenames_) report_.entryRenamed(record.folder + record.newName, record.oldName);
        if (dryRun_) moved_.push_back({record.folder + record.oldName + kSeparator, diskText(record.folder) + record.newName + kSeparator});
        return;
      case RenameResult::Outcome::Vanished: return refuse(record, RefusalReason::Gone, {});
      case RenameResult::Outcome::Refused: return refuseRename(record, result);
    }
  }

  const WalkSummary& summary() const { return summary_; }
  void stopped() { summary_.stopped = true; }
  void failed() { ++summary_.failedLevels; }

 private:
  // A run killed between the two steps of this record's rename left the
  // entry under a temporary name that still holds its old one: it goes back
  // from there. False where the folder holds no such entry.
  bool takeBackParked(const JournalRecord& record) {
    OpenedFolder opened = fileSystem_.openFolder(diskText(record.folder));
    if (!opened.listing) return false;
    while (const Entry* entry = opened.listing->next()) {
      const std::optional<ParkedName> parked = parseTemporaryName(entry->name);
      if (!parked || parked->form != ParkedName::Form::Named || parked->oldName != record.oldName) continue;
      const Entry held = *entry;
      if (opened.listing->identify(held) != record.identity) {
        refuse(record, RefusalReason::Replaced, {});
        return true;
      }
      const RenameResult result = opened.listing->rename(held, record.oldName);
      if (result.outcome == RenameResult::Outcome::Vanished) return false;
      if (result.outcome == RenameResult::Outcome::Refused) {
        refuseRename(record, result);
        return true;
      }
      ++summary_.renamed;
      if (listRenames_) report_.entryRenamed(record.folder + held.name, record.oldName);
      return true;
    }
    return false;
  }

  // A refused rename back, with what the layer says of it.
  void refuseRename(const JournalRecord& record, const RenameResult& result) {
    switch (result.reason) {
      case RefusalReason::Stranded: return refuse(record, result.reason, record.folder + result.keptName);
      case RefusalReason::TwoNames: return refuse(record, result.reason, result.secondName);
      case RefusalReason::RenameFailed: return refuse(record, result.reason, result.systemWords);
      default: return refuse(record, result.reason, {});
    }
  }

  FolderListing* listingOf(const std::string& folder) {
    if (listing_ && openFolder_ == folder) return listing_.get();
    listing_.reset();
    openFolder_ = folder;
    OpenedFolder opened = fileSystem_.openFolder(diskText(folder));
    listing_ = std::move(opened.listing);
    return listing_.get();
  }

  // Where a folder is on disk now. A dry run renames no folder back, so the
  // records of the entries inside one are found under its present name.
  std::string diskText(const std::string& folder) const {
    const std::pair<std::string, std::string>* longest = nullptr;
    for (const auto& move : moved_)
      if (folder.starts_with(move.first) && (!longest || move.first.size() > longest->first.size())) longest = &move;
    return longest ? longest->second + folder.substr(longest->first.size()) : folder;
  }

  void refuse(const JournalRecord& record, RefusalReason reason, std::string detail) {
    ++summary_.refused;
    const Refusal refusal{record.folder + record.newName, record.oldName, reason, std::move(detail)};
    const bool detailed = !refusal.detail.empty();
    lines_.write({"refused: ", refusal.path, " -> ", refusal.lowerCaseName, ": ", describe(reason), detailed ? ": " : "",
                  refusal.detail});
    report_.entryRefused(refusal);
  }

  FileSystem& fileSystem_;
  bool dryRun_;
  Report& report_;
  ErrorLines& lines_;
  bool listRenames_;
  WalkSummary summary_;
  std::string openFolder_;
  std::unique_ptr<FolderListing> listing_;
  std::vector<std::pair<std::string, std::string>> moved_;  // a folder's undone text, its text on disk
};

}  // namespace

int undoJournal(const Options& options, Console console) {
  const bool quiet = options.verbosity == Options::Verbosity::Quiet;
  const bool listRenames = !quiet && (options.json || options.dryRun || options.verbosity == Options::Verbosity::Verbose);
  const std::unique_ptr<Report> report =
      options.json ? jsonReport(console.out, options.dryRun) : textReport(console.out, options.dryRun, !quiet);
  ProgressLine progress(nullptr);
  ErrorLines lines(console.err, progress);
  const std::string path = options.folders.empty() ? lastJournal() : options.folders.front();
  if (path.empty()) {
    lines.write({"rescase-cli: no journal to undo in ", journalFolder()});
    report->finished({});
    return kUnusable;
  }
  std::vector<JournalRecord> records;
  try {
    records = readJournal(path);
  } catch (const std::exception& fault) {
    lines.write({"rescase-cli: ", path, ": ", fault.what()});
    report->folderUnusable(path, fault.what());
    report->finished({});
    return kUnusable;
  }
  const std::unique_ptr<RunFileSystem> run = runFileSystemFor(options, lines);
  if (!run) {
    report->finished({});
    return kUnusable;
  }

  report->folderStarted(path);
  Undo undo(run->get(), options.dryRun, *report, lines, listRenames);
  const auto startedAt = std::chrono::steady_clock::now();
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (caughtStopSignal() != 0) {
      undo.stopped();
      break;
    }
    try {
      undo.takeBack(*record);
    } catch (const std::exception& fault) {
      // A fault of one entry (an I/O error) ends only its record's undo.
      lines.write({"rescase-cli: ", record->folder + record->newName, ": ", fault.what()});
      report->levelFailed(record->folder + record->newName, fault.what());
      undo.failed();
    }
  }
  report->folderFinished(undo.summary(), std::chrono::steady_clock::now() - startedAt);
  run->finish();
  if (undo.summary().refused > 0)
    lines.write({"rescase-cli: ", std::to_string(undo.summary().refused),
                 undo.summary().refused == 1 ? " rename was not taken back" : " renames were not taken back",
                 ": resolve what the lines above say, then run the same command again; what is back stays back"});
  if (const int signal = caughtStopSignal(); signal != 0) {
    lines.write({"rescase-cli: interrupted by ", stopSignalName(signal), "; the rest was not undone"});
    report->finished(stopSignalName(signal));
    return kInterrupted + signal;
  }
  report->finished({});
  return undo.summary().refused > 0 || undo.summary().failedLevels > 0 ? kSomeEntriesKept : kAllLowerCase;
}

}  // namespace rescase::cli
