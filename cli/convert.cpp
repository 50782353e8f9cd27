#include "convert.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "dry_run_file_system.h"
#include "progress_line.h"
#include "refusal_words.h"
#include "report.h"
#include "walk.h"

namespace rescase::cli {
namespace {

// Why a folder cannot be converted, in a few words; empty when it can. The
// walk itself would pass over such a folder without a word.
std::string problemWith(const std::string& folderText, FileSystem& fileSystem) {
  const OpenedFolder opened = fileSystem.openFolder(folderText);
  switch (opened.problem) {
    case OpenedFolder::Problem::None: break;
    case OpenedFolder::Problem::NoSuchFolder: return "no such folder";
    case OpenedFolder::Problem::NotAFolder: return "not a folder";
    case OpenedFolder::Problem::CannotList: return "cannot be read: " + opened.error;
  }
  if (namesCaseSensitiveSystemRoot(folderText))
    return "the root of the system: converting it would rename the operating system's own files";
  return {};
}

// A folder text as the user reads it: without the separator joined names need.
std::string_view shownFolder(std::string_view folderText) {
  if (folderText.size() > 1 && folderText.back() == kSeparator) folderText.remove_suffix(1);
  return folderText;
}

// The walk's listener on a command line: a progress line on a terminal,
// refusals, failed levels and skipped folders as lines on standard error,
// and everything for the report on standard output.
class CommandLineListener final : public WalkListener {
 public:
  CommandLineListener(Console console, Report& report, ProgressLine& progress, bool listRenames)
      : console_(console), report_(report), progress_(progress), listRenames_(listRenames) {}

  void EntryListed() override { progress_.update(++listed_, renamed_); }

  void LevelFailed(std::string_view folderText, std::string_view error) override {
    progress_.clear();
    const std::string_view cause = error.empty() ? "the conversion of this folder failed" : error;
    console_.err << "rescase-cli: " << shownFolder(folderText) << ": " << cause << '\n';
    report_.levelFailed(shownFolder(folderText), cause);
  }

  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override {
    ++renamed_;
    if (!listRenames_) return;
    if (console_.outIsTerminal) progress_.clear();
    report_.entryRenamed(std::string(folderText) + std::string(oldName), newName);
  }

  void EntryRefused(const Refusal& refusal) override {
    progress_.clear();
    console_.err << "refused: " << refusal.path;
    if (!refusal.lowerCaseName.empty()) console_.err << " -> " << refusal.lowerCaseName;
    console_.err << ": " << describe(refusal.reason);
    if (!refusal.detail.empty())
      console_.err << (refusal.reason == RefusalReason::Stranded ? " (" : ": ") << refusal.detail
                   << (refusal.reason == RefusalReason::Stranded ? ")" : "");
    console_.err << '\n';
    report_.entryRefused(refusal);
  }

  void FolderSkipped(std::string_view path, SkipReason reason) override {
    progress_.clear();
    console_.err << "skipped: " << path << ": " << describe(reason) << '\n';
    report_.folderSkipped(path, reason);
  }

 private:
  Console console_;
  Report& report_;
  ProgressLine& progress_;
  bool listRenames_;
  std::uint64_t listed_ = 0;
  std::uint64_t renamed_ = 0;
};

}  // namespace

int convertFolders(const Options& options, Console console) {
  const bool listRenames = options.verbose || options.dryRun;
  const std::unique_ptr<Report> report =
      options.json ? jsonReport(console.out, options.dryRun, listRenames) : textReport(console.out, options.dryRun);
  ProgressLine progress(console.errIsTerminal ? &console.err : nullptr);
  DryRunFileSystem dryRun(nativeFileSystem());
  FileSystem& fileSystem = options.dryRun ? static_cast<FileSystem&>(dryRun) : nativeFileSystem();

  int status = kAllLowerCase;
  for (const std::string& folder : options.folders) {
    if (const std::string problem = problemWith(workingFolderText(folder), fileSystem); !problem.empty()) {
      console.err << "rescase-cli: " << folder << ": " << problem << '\n';
      report->folderUnusable(folder, problem);
      status = kUnusable;
      continue;
    }
    report->folderStarted(folder);
    CommandLineListener listener(console, *report, progress, listRenames);
    progress.walkStarted();
    const auto startedAt = ProgressLine::Clock::now();
    const WalkSummary summary = LowerCaseFolderTree(folder, listener, fileSystem);
    const auto taken = ProgressLine::Clock::now() - startedAt;
    progress.clear();
    report->folderFinished(summary, taken);
    if (summary.refused > 0 || summary.failedLevels > 0) status = std::max(status, kSomeEntriesKept);
  }
  report->finished();
  return status;
}

}  // namespace rescase::cli
