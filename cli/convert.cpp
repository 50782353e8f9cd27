#include "convert.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "android_names.h"
#include "android_words.h"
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

// One resize and a copy of each part: a tree may have a line for every entry.
void appendAll(std::string& text, std::initializer_list<std::string_view> parts) {
  std::size_t end = text.size(), size = end;
  for (std::string_view part : parts) size += part.size();
  text.resize(size);
  for (std::string_view part : parts) end += part.copy(text.data() + end, part.size());
}

// The walk's listener on a command line: a progress line on a terminal,
// refusals, failed levels, skipped folders and Android problems as lines on
// standard error, and everything for the report on standard output.
class CommandLineListener final : public WalkListener, public AndroidProblemListener {
 public:
  CommandLineListener(Console console, Report& report, ProgressLine& progress, bool listRenames)
      : console_(console), report_(report), progress_(progress), listRenames_(listRenames) {}

  void EntryListed() override { progress_.update(++listed_, renamed_); }

  void LevelFailed(std::string_view folderText, std::string_view error) override {
    writeAndroidLines();
    progress_.clear();
    const std::string_view cause = error.empty() ? "the conversion of this folder failed" : error;
    console_.err << "rescase-cli: " << folderPathOf(folderText) << ": " << cause << '\n';
    report_.levelFailed(folderPathOf(folderText), cause);
  }

  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override {
    ++renamed_;
    if (!listRenames_) return;
    if (console_.outIsTerminal) progress_.clear();
    report_.entryRenamed(std::string(folderText) + std::string(oldName), newName);
  }

  void EntryRefused(const Refusal& refusal) override {
    writeAndroidLines();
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
    writeAndroidLines();
    progress_.clear();
    console_.err << "skipped: " << path << ": " << describe(reason) << '\n';
    report_.folderSkipped(path, reason);
  }

  void AndroidProblemFound(const AndroidProblem& problem) override {
    ++androidProblems_;
    const AndroidWords words = describe(problem);
    appendAll(androidLines_, {"android: ", problem.path, ": ", words.before, problem.detail, words.after, "\n"});
    if (androidLines_.size() >= kAndroidLinesHeld) writeAndroidLines();
    report_.androidProblem(problem);
  }

  // Standard error is unbuffered, and a tree may hold many names that the
  // Android build rejects: their lines go out in batches, before any other
  // line, so that the order stays.
  void writeAndroidLines() {
    if (androidLines_.empty()) return;
    progress_.clear();
    console_.err << androidLines_;
    androidLines_.clear();
  }

  std::uint64_t androidProblems() const { return androidProblems_; }

 private:
  static constexpr std::size_t kAndroidLinesHeld = 64 * 1024;

  Console console_;
  Report& report_;
  ProgressLine& progress_;
  bool listRenames_;
  std::uint64_t listed_ = 0;
  std::uint64_t renamed_ = 0;
  std::uint64_t androidProblems_ = 0;
  std::string androidLines_;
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
    const WalkSummary summary = LowerCaseFolderTreeCheckingAndroidNames(folder, listener, listener, fileSystem);
    const auto taken = ProgressLine::Clock::now() - startedAt;
    listener.writeAndroidLines();
    progress.clear();
    report->folderFinished(summary, taken);
    if (summary.refused > 0 || summary.failedLevels > 0 || (options.strict && listener.androidProblems() > 0))
      status = std::max(status, kSomeEntriesKept);
  }
  report->finished();
  return status;
}

}  // namespace rescase::cli
