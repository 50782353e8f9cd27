#include "cli/undo.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cli/error_lines.h"
#include "cli/journal.h"
#include "cli/progress_line.h"
#include "cli/refusal_words.h"
#include "cli/report.h"
#include "cli/run_file_system.h"
#include "cli/stop_signals.h"
#include "rename/lower_case.h"
#include "rename/temporary_name.h"

namespace rescase::cli {
namespace {

Entry named(std::string_view name) { return Entry{std::string(name), Entry::Kind::Unknown, 0}; }

// The renames back, one record at a time. The folders on the way to a
// record's folder are held open, a listing a level, each opened in the one
// above it by its name, as the walk goes down a tree: no path the system is
// given is longer than a name, and memory grows with the depth of a folder,
// not with its square. From one record to the next only the levels below
// the folders that both records are in are closed and opened.
class Undo {
 public:
  Undo(FileSystem& fileSystem, const JournalContents& journal, bool dryRun, Report& report, ErrorLines& lines,
       bool listRenames)
      : fileSystem_(fileSystem),
        journal_(journal),
        dryRun_(dryRun),
        report_(report),
        lines_(lines),
        listRenames_(listRenames) {}

  void takeBack(const JournalRecord& record) {
    FolderListing* listing = listingOf(record.folder);
    if (listing == nullptr) return refuse(record, RefusalReason::Gone, {});
    const std::string found = listing->identify(named(record.newName));
    // Where the volume ignores case both spellings find the entry, and only
    // its listing tells which one it has.
    const bool underOldName = found.empty() ? !record.identity.empty() &&
                                                  listing->identify(named(record.oldName)) == record.identity
                                            : found == record.identity &&
                                                  equalsIgnoringCase(record.oldName, record.newName) &&
                                                  listing->identify(named(record.oldName)) == found &&
                                                  listed().names.contains(record.oldName);
    if (found == record.identity && !underOldName) return renameBack(*listing, record, named(record.newName));
    // A process killed between the steps of this rename may have left the
    // entry under a temporary name, and a reservation of its old name (where
    // the volume's rename cannot refuse to replace) that the names find.
    bool replaced = false;
    if (takeBackParked(*listing, record, replaced)) return;
    if (underOldName) {
      ++alreadyUnderOldNames_;
      return;
    }
    refuse(record, found.empty() && !replaced ? RefusalReason::Gone : RefusalReason::Replaced, {});
  }

  const WalkSummary& summary() const { return summary_; }
  std::uint64_t alreadyUnderOldNames() const { return alreadyUnderOldNames_; }
  void stopped() { summary_.stopped = true; }
  void failed() { ++summary_.failedLevels; }
  std::string pathOf(const JournalRecord& record, std::string_view name) const {
    return journal_.folderText(record.folder).append(name);
  }

 private:
  // A level's names as its listing spells them, and its entries under
  // temporary names.
  struct Listed {
    std::unordered_set<std::string> names;
    std::vector<Entry> parked;
  };

  struct Level {
    std::uint64_t folder;  // its number in the journal
    std::unique_ptr<FolderListing> listing;
    std::optional<Listed> listed;  // once it is asked for
  };

  // The record's entry, `entry` in its folder, back under its old name.
  void renameBack(FolderListing& listing, const JournalRecord& record, const Entry& entry) {
    const RenameResult result = listing.rename(entry, record.oldName);
    switch (result.outcome) {
      case RenameResult::Outcome::Renamed:
        ++summary_.renamed;
        if (listRenames_) report_.entryRenamed(pathOf(record, entry.name), record.oldName);
        renamedOnDisk(entry.name, record.oldName);
        // A dry run leaves a folder under its name: the records inside it
        // are looked for there.
        if (dryRun_) leftUnder(listing, record, entry.name);
        return;
      case RenameResult::Outcome::Vanished: return refuse(record, RefusalReason::Gone, {});
      case RenameResult::Outcome::Refused:
        // The entry is the one renamed, so the records inside it are
        // looked for where the refusal leaves it.
        leftUnder(listing, record, result.keptName.empty() ? entry.name : result.keptName);
        return refuseRename(record, result);
    }
  }

  // A process killed between the two steps of this record's rename (the
  // run's, or an undo's of the same journal) left the entry under a
  // temporary name that holds its old or its new name, or in a temporary
  // folder under one of them: it goes back from there, if its identity is
  // the record's. False where the folder holds no such entry; `replaced` is
  // set where one of another identity holds one of its names.
  bool takeBackParked(FolderListing& listing, const JournalRecord& record, bool& replaced) {
    std::vector<Entry>& parked = listed().parked;
    for (auto entry = parked.begin(); entry != parked.end(); ++entry) {
      const Entry holder = *entry;
      const std::optional<ParkedName> name = parseTemporaryName(holder.name);
      if (name->form == ParkedName::Form::Named) {
        if (name->oldName != record.oldName && name->oldName != record.newName) continue;
        if (listing.identify(holder) != record.identity) {
          replaced = true;
          continue;
        }
        parked.erase(entry);
        renameBack(listing, record, holder);
        return true;
      }
      const std::optional<std::string> held = heldIn(listing, holder, record, replaced);
      if (!held) continue;
      parked.erase(entry);
      const RenameResult result = listing.moveUp(holder, *held, *held);
      if (result.outcome == RenameResult::Outcome::Vanished) return false;
      if (result.outcome == RenameResult::Outcome::Refused) {
        refuseRename(record, result);
        return true;
      }
      listing.removeEmptyFolder(holder);
      renamedOnDisk({}, *held);
      // Out under its new name, it is taken back from there as any other.
      if (*held == record.newName) {
        renameBack(listing, record, named(*held));
        return true;
      }
      ++summary_.renamed;
      if (listRenames_) report_.entryRenamed(pathOf(record, holder.name + kSeparator + *held), record.oldName);
      return true;
    }
    return false;
  }

  // The name of the record's entry in the temporary folder `folder`, which
  // holds nothing else; nullopt where it holds something else, or an entry
  // of another identity (`replaced` is set then).
  std::optional<std::string> heldIn(FolderListing& listing, const Entry& folder, const JournalRecord& record,
                                    bool& replaced) {
    OpenedFolder opened = listing.openFolder(folder);
    if (!opened.listing) return std::nullopt;
    std::optional<Entry> held;
    while (const Entry* entry = opened.listing->next()) {
      if (entry->name == "." || entry->name == "..") continue;
      if (held) return std::nullopt;
      held = *entry;
    }
    if (!held || (held->name != record.oldName && held->name != record.newName)) return std::nullopt;
    if (opened.listing->identify(*held) == record.identity) return held->name;
    replaced = true;
    return std::nullopt;
  }

  // A refused rename back, with what the layer says of it.
  void refuseRename(const JournalRecord& record, const RenameResult& result) {
    switch (result.reason) {
      case RefusalReason::Stranded:
        return refuse(record, result.reason, journal_.folderText(record.folder) + result.keptName);
      case RefusalReason::TwoNames: return refuse(record, result.reason, result.secondName);
      case RefusalReason::RenameFailed: return refuse(record, result.reason, result.systemWords);
      default: return refuse(record, result.reason, {});
    }
  }

  // The listing of the journal's folder `folder`, opened level by level
  // from the deepest level open that it is in; null where a level is not
  // there (or not a folder). Throws std::runtime_error with the system's
  // words where a level cannot be listed.
  FolderListing* listingOf(std::uint64_t folder) {
    unopened_.clear();
    std::uint64_t open = folder;
    for (; open != 0 && !isOpen(open); open = journal_.folders[open].parent) unopened_.push_back(open);
    // The deepest first: each holds the one above it open.
    while (levels_.size() > journal_.folders[open].depth) levels_.pop_back();
    for (auto next = unopened_.rbegin(); next != unopened_.rend(); ++next) {
      OpenedFolder opened = openLevel(*next, levels_.empty() ? nullptr : levels_.back().listing.get());
      if (!opened.listing) {
        if (opened.problem == OpenedFolder::Problem::CannotList) throw std::runtime_error(opened.error);
        return nullptr;
      }
      levels_.push_back({*next, std::move(opened.listing), std::nullopt});
    }
    return levels_.back().listing.get();
  }

  // The journal's folder `folder` opened inside `parent`, the level above
  // it, or from the top where it has none.
  OpenedFolder openLevel(std::uint64_t folder, FolderListing* parent) {
    return parent ? parent->openFolder(named(nameOnDisk(folder)))
                  : fileSystem_.openFolder(journal_.folders[folder].name);
  }

  bool isOpen(std::uint64_t folder) const {
    const std::uint64_t depth = journal_.folders[folder].depth;
    return depth <= levels_.size() && levels_[depth - 1].folder == folder;
  }

  // What a listing of the deepest level open showed, listed once and then
  // kept in step with the renames made there. Another program may rename
  // an entry between the listing and a rename: it is then taken for one
  // under its old name already.
  Listed& listed() {
    Level& level = levels_.back();
    if (level.listed) return *level.listed;
    level.listed.emplace();
    const std::uint64_t folder = level.folder;
    OpenedFolder opened = openLevel(folder, levels_.size() == 1 ? nullptr : levels_[levels_.size() - 2].listing.get());
    while (const Entry* entry = opened.listing ? opened.listing->next() : nullptr) {
      level.listed->names.insert(entry->name);
      if (parseTemporaryName(entry->name)) level.listed->parked.push_back(*entry);
    }
    return *level.listed;
  }

  // A rename in the deepest level open, from `from` (empty for an entry
  // that came from a temporary folder) to `to`.
  void renamedOnDisk(const std::string& from, const std::string& to) {
    std::optional<Listed>& listed = levels_.back().listed;
    if (!listed) return;
    listed->names.erase(from);
    listed->names.insert(to);
  }

  // The record's entry stays under `name`, where it is a folder.
  void leftUnder(FolderListing& listing, const JournalRecord& record, const std::string& name) {
    if (name != record.oldName && listing.isFolder(named(name)))
      movedFolders_[{record.folder, record.oldName}] = name;
  }

  // The name the journal's folder `folder` has on disk now: the one it was
  // written under, unless the undo left it under another one.
  const std::string& nameOnDisk(std::uint64_t folder) const {
    const JournalFolder& written = journal_.folders[folder];
    const auto moved = movedFolders_.find({written.parent, written.name});
    return moved == movedFolders_.end() ? written.name : moved->second;
  }

  void refuse(const JournalRecord& record, RefusalReason reason, std::string detail) {
    ++summary_.refused;
    const Refusal refusal{pathOf(record, record.newName), record.oldName, reason, std::move(detail)};
    const bool detailed = !refusal.detail.empty();
    lines_.write({"refused: ", refusal.path, " -> ", refusal.lowerCaseName, ": ", describe(reason), detailed ? ": " : "",
                  refusal.detail});
    report_.entryRefused(refusal);
  }

  FileSystem& fileSystem_;
  const JournalContents& journal_;
  bool dryRun_;
  Report& report_;
  ErrorLines& lines_;
  bool listRenames_;
  WalkSummary summary_;
  std::uint64_t alreadyUnderOldNames_ = 0;
  std::vector<Level> levels_;  // from the chosen folder down
  std::vector<std::uint64_t> unopened_;  // its room is reused from one record to the next
  // Folders by the journal's folder and name that the undo left under
  // another name: their records are looked for there.
  std::map<std::pair<std::uint64_t, std::string>, std::string> movedFolders_;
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
  JournalContents journal;
  try {
    journal = readJournal(path);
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
  Undo undo(run->get(), journal, options.dryRun, *report, lines, listRenames);
  const auto startedAt = std::chrono::steady_clock::now();
  for (auto record = journal.records.rbegin(); record != journal.records.rend(); ++record) {
    if (caughtStopSignal() != 0) {
      undo.stopped();
      break;
    }
    try {
      undo.takeBack(*record);
    } catch (const std::exception& fault) {
      // A fault of one entry (an I/O error) ends only its record's undo.
      const std::string entry = undo.pathOf(*record, record->newName);
      lines.write({"rescase-cli: ", entry, ": ", fault.what()});
      report->levelFailed(entry, fault.what());
      undo.failed();
    }
  }
  report->renamesAlreadyUnderOldNames(undo.alreadyUnderOldNames());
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
