#include "cli/convert.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "android/names.h"
#include "cli/android_words.h"
#include "cli/error_lines.h"
#include "cli/progress_line.h"
#include "cli/refusal_words.h"
#include "cli/report.h"
#include "cli/run_file_system.h"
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
// refusals, folders that could not be read, what was left alone, recovered
// entries and Android problems as lines on standard error, and everything
// for the report on standard output. What was left alone and the Android
// problems go out at the walk's end, sorted by path: the walk meets them in
// the order the file system lists names, which a rename may change, and two
// runs on one tree must say the same in the same order.
class CommandLineListener final : public WalkListener, public AndroidProblemListener {
 public:
  CommandLineListener(Console console, Report& report, ErrorLines& lines, ProgressLine& progress, bool listRenames,
                      bool quiet, bool dryRun)
      : console_(console),
        report_(report),
        lines_(lines),
        progress_(progress),
        listRenames_(listRenames),
        quiet_(quiet),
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
    if (!quiet_) lines_.write({dryRun_ ? "would recover: " : "recovered: ", path});
    report_.entryRecovered(path, temporaryName);
  }

  void FolderSkipped(std::string_view path, SkipReason reason) override { skips_.push_back({std::string(path), reason}); }

  void AndroidProblemFound(const AndroidProblem& problem) override { androidProblems_.push_back(problem); }

  void RenamesOutsideResourceRoots(std::uint64_t count) override { report_.renamesOutsideResourceFolders(count); }

  // Sends what the walk left alone and its Android problems, each in the
  // order of their paths.
  void walkFinished() {
    std::sort(skips_.begin(), skips_.end());
    for (const auto& [path, reason] : skips_) {
      if (!quiet_) lines_.write({reason == SkipReason::BuildFile ? "kept: " : "skipped: ", path, ": ", describe(reason)});
      report_.folderSkipped(path, reason);
    }
    std::sort(androidProblems_.begin(), androidProblems_.end(), [](const AndroidProblem& a, const AndroidProblem& b) {
      return std::tie(a.path, a.reason, a.detail, a.other) < std::tie(b.path, b.reason, b.detail, b.other);
    });
    for (const AndroidProblem& problem : androidProblems_) {
      const AndroidWords words = describe(problem);
      lines_.batch({"android: ", problem.path, ": ", words.before, problem.detail, words.after, problem.other,
                    words.afterOther});
      report_.androidProblem(problem);
    }
  }

  std::uint64_t androidProblems() const { return androidProblems_.size(); }

 private:
  Console console_;
  Report& report_;
  ErrorLines& lines_;
  ProgressLine& progress_;
  bool listRenames_;
  bool quiet_;
  bool dryRun_;
  std::uint64_t listed_ = 0;
  std::uint64_t renamed_ = 0;
  std::vector<std::pair<std::string, SkipReason>> skips_;
  std::vector<AndroidProblem> androidProblems_;
};

// The one line after the refusals that says what to do about them.
void adviseOnRefusals(ErrorLines& lines, std::uint64_t refused) {
  if (refused == 0) return;
  lines.write({"rescase-cli: ", std::to_string(refused),
               refused == 1 ? " entry was refused: resolve what its line says"
                            : " entries were refused: resolve what their lines say",
               " (a name taken: rename or remove the other entry), then run the same command again"});
}

}  // namespace

int convertFolders(const Options& options, Console console) {
  const bool quiet = options.verbosity == Options::Verbosity::Quiet;
  // JSON is for scripts: it lists what was renamed on a real run too.
  const bool listRenames = options.json || options.dryRun || options.verbosity == Options::Verbosity::Verbose;
  const std::unique_ptr<Report> report =
      options.json ? jsonReport(console.out, options.dryRun) : textReport(console.out, options.dryRun, !quiet);
  ProgressLine progress(console.errIsTerminal && !quiet ? &console.err : nullptr);
  ErrorLines lines(console.err, progress);
  const std::unique_ptr<RunFileSystem> run = runFileSystemFor(options, lines);
  if (!run) {
    report->finished({});
    return kUnusable;
  }
  FileSystem& fileSystem = run->get();

  int status = kAllLowerCase;
  std::uint64_t refused = 0;
  for (const std::string& folder : options.folders) {
    if (caughtStopSignal() != 0) break;
    if (const std::string problem = problemWith(workingFolderText(folder), fileSystem); !problem.empty()) {
      lines.write({"rescase-cli: ", folder, ": ", problem});
      report->folderUnusable(folder, problem);
      status = kUnusable;
      continue;
    }
    report->folderStarted(folder);
    CommandLineListener listener(console, *report, lines, progress, listRenames && !quiet, quiet, options.dryRun);
    progress.walkStarted();
    const auto startedAt = ProgressLine::Clock::now();
    const WalkSummary summary = LowerCaseFolderTreeCheckingAndroidNames(folder, listener, listener, fileSystem);
    const auto taken = ProgressLine::Clock::now() - startedAt;
    listener.walkFinished();
    lines.flush();
    progress.clear();
    report->folderFinished(summary, taken);
    refused += summary.refused;
    if (summary.refused > 0 || summary.failedLevels > 0 || (options.strict && listener.androidProblems() > 0))
      status = std::max(status, kSomeEntriesKept);
    if (summary.stopped) break;
  }
  run->finish();
  adviseOnRefusals(lines, refused);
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
