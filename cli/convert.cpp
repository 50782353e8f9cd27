#include "convert.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "dry_run_file_system.h"
#include "progress_line.h"
#include "report.h"
#include "walk.h"

namespace rescase::cli {
namespace {

namespace fs = std::filesystem;

// Why a folder cannot be converted, in a few words; empty when it can. The
// walk itself would pass over such a folder without a word.
std::string problemWith(const std::string& folderText) {
  if (folderText.empty()) return "no such folder";
  std::error_code error;
  const fs::file_status status = fs::status(folderText, error);
  if (status.type() == fs::file_type::not_found) {
    // Ending with its separator, the text of a file names nothing; without
    // it the file is found.
    const std::string_view bare = std::string_view(folderText).substr(0, folderText.size() - 1);
    return fs::exists(fs::symlink_status(bare, error)) ? "not a folder" : "no such folder";
  }
  if (error) return "cannot be examined: " + error.message();
  if (!fs::is_directory(status)) return "not a folder";
  fs::directory_iterator(folderText, error);
  if (error) return "cannot be read: " + error.message();
  if (namesCaseSensitiveSystemRoot(folderText))
    return "the root of the system: converting it would rename the operating system's own files";
  return {};
}

// The walk's host on a command line: no event pump, no message boxes. What a
// window would show in a box goes to standard error, as a line.
class CommandLineHost final : public WalkHost {
 public:
  CommandLineHost(Console console, Report& report, ProgressLine& progress, bool listRenames)
      : console_(console), report_(report), progress_(progress), listRenames_(listRenames) {}

  void ProcessPendingEvents() override { progress_.update(++listed_, renamed_); }

  void ShowMessageBox(std::string_view text) override {
    progress_.clear();
    console_.err << text << '\n';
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
    if (!refusal.strandedAs.empty()) console_.err << " (" << refusal.strandedAs << ")";
    console_.err << '\n';
    report_.entryRefused(refusal);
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
    if (const std::string problem = problemWith(workingFolderText(folder)); !problem.empty()) {
      console.err << "rescase-cli: " << folder << ": " << problem << '\n';
      report->folderUnusable(folder, problem);
      status = kUnusable;
      continue;
    }
    report->folderStarted(folder);
    CommandLineHost host(console, *report, progress, listRenames);
    progress.walkStarted();
    const auto startedAt = ProgressLine::Clock::now();
    const WalkSummary summary = LowerCaseFolderTree(folder, host, fileSystem);
    const auto taken = ProgressLine::Clock::now() - startedAt;
    progress.clear();
    report->folderFinished(summary, taken);
    if (summary.refusedCount > 0 || summary.failedLevels > 0) status = std::max(status, kSomeEntriesKept);
  }
  report->finished();
  return status;
}

}  // namespace rescase::cli
