/*
 * Writes the report as plain text: a line for each rename as it happens, then one summary line
 * when a folder finishes. Counts that arrive during a folder are held in members until
 * folderFinished() prints and resets them, so they must be reported before it. Refusals and faults
 * print nothing here beyond the totals in the summary.
 */
#include "cli/report.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace rescase::cli {
namespace {

class TextReport final : public Report {
 public:
  TextReport(std::ostream& out, bool dryRun, bool summaries) : out_(out), dryRun_(dryRun), summaries_(summaries) {}

  // Copied into a string, since the name is needed again at folderFinished() and the view may not
  // last that long.
  void folderStarted(std::string_view folder) override { folder_ = folder; }

  void entryRenamed(std::string_view path, std::string_view newName) override {
    out_ << path << " -> " << newName << '\n';
  }

  void entryRefused(const Refusal&) override {}  // standard error has it
  void levelFailed(std::string_view, std::string_view) override {}
  void folderSkipped(std::string_view, SkipReason) override {}
  void androidProblem(const AndroidProblem&) override { ++androidProblems_; }
  void renamesOutsideResourceFolders(std::uint64_t count) override { outsideResourceFolders_ = count; }
  void renamesAlreadyUnderOldNames(std::uint64_t count) override { alreadyUnderOldNames_ = count; }
  void entryRecovered(std::string_view, std::string_view) override {}

  void folderFinished(const WalkSummary& summary, std::chrono::duration<double> taken) override {
    // The counts are taken and reset before the quiet return, so that one folder's numbers never
    // run into the next one's.
    const std::uint64_t androidProblems = std::exchange(androidProblems_, 0);
    const std::uint64_t outside = std::exchange(outsideResourceFolders_, 0);
    const std::uint64_t alreadyUnderOldNames = std::exchange(alreadyUnderOldNames_, 0);
    if (!summaries_) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f s", taken.count());
    // A dry run with 12 renames, 3 of them outside, gives "res: would rename 12 (3 outside
    // resource folders), would refuse 0, 0.042 s (dry run)".
    out_ << folder_ << (dryRun_ ? ": would rename " : ": renamed ") << summary.renamed;
    if (outside > 0) out_ << " (" << outside << " outside resource folders)";
    out_ << (dryRun_ ? ", would refuse " : ", refused ") << summary.refused;
    if (alreadyUnderOldNames > 0) out_ << ", already under their old names " << alreadyUnderOldNames;
    // Only where there are any: most trees have none.
    if (summary.failedLevels > 0) out_ << ", unreadable folders " << summary.failedLevels;
    if (androidProblems > 0) out_ << ", android problems " << androidProblems;
    if (summary.recovered > 0) out_ << (dryRun_ ? ", would recover " : ", recovered ") << summary.recovered;
    out_ << ", " << seconds << (dryRun_ ? " (dry run)\n" : "\n");
  }

  void folderUnusable(std::string_view, std::string_view) override {}  // standard error has it
  // Lines end in a plain newline without a flush, so text still buffered goes out here.
  void finished(std::string_view) override { out_.flush(); }  // standard error says what stopped the run

 private:
  // Held by reference: the stream must outlive the report.
  std::ostream& out_;
  bool dryRun_;
  bool summaries_;
  std::string folder_;
  std::uint64_t androidProblems_ = 0;
  std::uint64_t outsideResourceFolders_ = 0;
  std::uint64_t alreadyUnderOldNames_ = 0;
};

}  // namespace

std::unique_ptr<Report> textReport(std::ostream& out, bool dryRun, bool summaries) {
  return std::make_unique<TextReport>(out, dryRun, summaries);
}

}  // namespace rescase::cli
