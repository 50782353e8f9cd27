#include "cli/convert.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "android/names.h"
#include "cli/android_words.h"
#include "cli/dry_run_file_system.h"
#include "cli/error_lines.h"
#include "cli/progress_line.h"
#include "cli/refusal_words.h"
#include "cli/report.h"
#include "cli/stop_signals.h"
#include "rename/walk.h"

namespace rescase::cli {
namespace {

// Why a folder cannot be converted, in a few words; empty when it can. The
// walk itself would pass over such a folder without a word.
std::string problemWith(const std::string& folderText, FileSystem& fileSystem) {
  try {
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
  } catch (const std::system_error& fault) {
    // A dying disk or a stale share: the layer throws what is no refusal.
    return "cannot be read: " + fault.code().message();
  } catch (const std::exception& fault) {
    return "cannot be read: " + std::string(fault.what());
  }
}

// The walk's listener on a command line: a progress line on a terminal,
// refusals, failed levels, skipped folders, recovered entries and Android
// problems as lines on standard error, and everything for the report on
// standard output.
class CommandLineListener final : public WalkListener, public AndroidProblemListener {
 public:
  CommandLineListener(Console console, Report& report, ErrorLines& lines, ProgressLine& progress, bool listRenames,
                      bool dryRun)
      : console_(console),
        report_(report),
        lines_(lines),
        progress_(progress),
        listRenames_(listRenames),
        dryRun_(dryRun) {}

  void EntryListed() override { progress_.update(++listed_, renamed_); }

  bool StopRequested() override { return caughtStopSignal() != 0; }

  void LevelFailed(std::string_view folderText, std::string_view error) override {
    const std::string_view cause = error.empty() ? "the conversion of this folder failed" : error;
    lines_.write({"rescase-cli: ", folderPathOf(folderText), ": ", cause});
    report_.levelFailed(folderPathOf(folderText), cause);
  }

  void EntryRenamed(std::string_view folderText, std::string_view oldName, std::string_view newName) override {
    ++renamed_;
    if (!listRenames_) return;
    if (console_.outIsTerminal) progress_.clear();
    report_.entryRenamed(std::string(folderText) + std::string(oldName), newName);
  }

  void EntryRefused(const Refusal& refusal) override {
    const bool named = !refusal.lowerCaseName.empty(), detailed = !refusal.detail.empty();
    const bool stranded = refusal.reason == RefusalReason::Stranded;
    lines_.write({"refused: ", refusal.path, named ? " -> " : "", refusal.lowerCaseName, ": ",
                  describe(refusal.reason), detailed ? (stranded ? " (" : ": ") : "", refusal.detail,
                  detailed && stranded ? ")" : ""});
    report_.entryRefused(refusal);
  }

  void EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                      std::string_view finalName) override {
    const std::string path = std::string(folderText) + std::string(finalName);
    lines_.write({dryRun_ ? "would recover: " : "recovered: ", path});
    report_.entryRecovered(path, temporaryName);
  }

  void FolderSkipped(std::string_view path, SkipReason reason) override {
    lines_.write({"skipped: ", path, ": ", describe(reason)});
    report_.folderSkipped(path, reason);
  }

  void AndroidProblemFound(const AndroidProblem& problem) override {
    ++androidProblems_;
    const AndroidWords words = describe(problem);
    lines_.batch(
        {"android: ", problem.path, ": ", words.before, problem.detail, words.after, problem.other, words.afterOther});
    report_.androidProblem(problem);
  }

  std::uint64_t androidProblems() const { return androidProblems_; }

 private:
  Console console_;
  Report& report_;
  ErrorLines& lines_;
  ProgressLine& progress_;
  bool listRenames_;
  bool dryRun_;
  std::uint64_t listed_ = 0;
  std::uint64_t renamed_ = 0;
  std::uint64_t androidProblems_ = 0;
};

}  // namespace

int convertFolders(const Options& options, Console console) {
  const bool listRenames = options.verbose || options.dryRun;
  const std::unique_ptr<Report> report =
      options.json ? jsonReport(console.out, options.dryRun, listRenames) : textReport(console.out, options.dryRun);
  ProgressLine progress(console.errIsTerminal ? &console.err : nullptr);
  ErrorLines lines(console.err, progress);
  DryRunFileSystem dryRun(nativeFileSystem());
  FileSystem& fileSystem = options.dryRun ? static_cast<FileSystem&>(dryRun) : nativeFileSystem();

  int status = kAllLowerCase;
  for (const std::string& folder : options.folders) {
    if (caughtStopSignal() != 0) break;
    if (const std::string problem = problemWith(workingFolderText(folder), fileSystem); !problem.empty()) {
      lines.write({"rescase-cli: ", folder, ": ", problem});
      report->folderUnusable(folder, problem);
      status = kUnusable;
      continue;
    }
    report->folderStarted(folder);
    CommandLineListener listener(console, *report, lines, progress, listRenames, options.dryRun);
    progress.walkStarted();
    const auto startedAt = ProgressLine::Clock::now();
    const WalkSummary summary = LowerCaseFolderTreeCheckingAndroidNames(folder, listener, listener, fileSystem);
    const auto taken = ProgressLine::Clock::now() - startedAt;
    lines.flush();
    progress.clear();
    report->folderFinished(summary, taken);
    if (summary.refused > 0 || summary.failedLevels > 0 || (options.strict && listener.androidProblems() > 0))
      status = std::max(status, kSomeEntriesKept);
    if (summary.stopped) break;
  }
  // Read once: a signal after this line changes nothing that was reported.
  if (const int signal = caughtStopSignal(); signal != 0) {
    lines.write({"rescase-cli: interrupted by ", stopSignalName(signal), "; the rest was not converted"});
    report->finished(stopSignalName(signal));
    return kInterrupted + signal;
  }
  report->finished({});
  return status;
}

}  // namespace rescase::cli
