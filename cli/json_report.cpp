/*
 * Writes the events of a walk to a stream as one JSON document, piece by piece. The constructor
 * opens the document and its list of folders, each folder adds one object, and finished closes
 * both, so the text parses only after that call. Renames go out at once; other events wait in
 * members until folderFinished writes and clears them. Calls must follow that nesting:
 * folderStarted, the folder's events, folderFinished, or folderUnusable alone.
 */
#include "cli/report.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/android_words.h"
#include "cli/json_text.h"
#include "cli/refusal_words.h"

namespace rescase::cli {
namespace {

// The document is written as the run goes, renames included, so that a
// listing of a large tree is not held in memory; only the refusals, failures,
// skips, Android problems and recovered entries of the current folder are,
// since they follow its counts.
class JsonReport final : public Report {
 public:
  JsonReport(std::ostream& out, bool dryRun) : out_(out) {
    out_ << "{\"dry_run\": " << (dryRun ? "true" : "false") << ", \"folders\": [";
  }

  // Leaves the folder's object and its list of renames open, so nothing but renames may reach the
  // stream before folderFinished closes the list.
  void folderStarted(std::string_view folder) override {
    startFolder(folder);
    out_ << ", \"renames\": [";
    firstRename_ = true;
  }

  void entryRenamed(std::string_view path, std::string_view newName) override {
    writePathAnd(firstRename_, path, "name", newName);
    firstRename_ = false;
  }

  void entryRefused(const Refusal& refusal) override { refusals_.push_back(refusal); }

  // The views are copied into strings because they are read again only in folderFinished, when the
  // caller's text may be gone.
  void levelFailed(std::string_view folder, std::string_view error) override {
    failures_.push_back({std::string(folder), std::string(error)});
  }

  void folderSkipped(std::string_view path, SkipReason reason) override {
    skips_.push_back({std::string(path), reason});
  }

  void androidProblem(const AndroidProblem& problem) override { androidProblems_.push_back(problem); }
  void renamesOutsideResourceFolders(std::uint64_t count) override { outsideResourceFolders_ = count; }
  void renamesAlreadyUnderOldNames(std::uint64_t count) override { alreadyUnderOldNames_ = count; }

  void entryRecovered(std::string_view path, std::string_view temporaryName) override {
    recoveries_.push_back({std::string(path), std::string(temporaryName)});
  }

  void folderFinished(const WalkSummary& summary, std::chrono::duration<double> taken) override {
    out_ << "]";
    char seconds[32];
    // Formatted in a buffer, so that the stream's own precision and flags stay as they are;
    // 1.23456 seconds become 1.235.
    std::snprintf(seconds, sizeof seconds, "%.3f", taken.count());
    out_ << ", \"renamed\": " << summary.renamed;
    // Written only above zero, so a reader takes a missing field as 0; the reset keeps the number
    // out of the next folder's object.
    if (outsideResourceFolders_ > 0) out_ << ", \"renamed_outside_resource_folders\": " << outsideResourceFolders_;
    outsideResourceFolders_ = 0;
    out_ << ", \"refused\": " << summary.refused;
    if (alreadyUnderOldNames_ > 0) out_ << ", \"already_under_old_names\": " << alreadyUnderOldNames_;
    alreadyUnderOldNames_ = 0;
    out_ << ", \"unreadable_folders\": " << summary.failedLevels << ", \"seconds\": " << seconds
         << ", \"refusals\": [";
    for (std::size_t i = 0; i < refusals_.size(); ++i) writeRefusal(refusals_[i], i == 0);
    out_ << "], \"failures\": [";
    for (std::size_t i = 0; i < failures_.size(); ++i) writePathAnd(i == 0, failures_[i].path, "error", failures_[i].error);
    out_ << "], \"skipped\": [";
    for (std::size_t i = 0; i < skips_.size(); ++i) {
      out_ << (i == 0 ? "\n    {" : ",\n    {");
      writeTextField(out_, "path", skips_[i].path);
      // The code goes between the quotes without escaping, so reasonCode must return text free of
      // quotes, backslashes and control characters.
      out_ << ", \"reason\": \"" << reasonCode(skips_[i].reason) << "\"}";
    }
    out_ << "], \"android_problems\": [";
    for (std::size_t i = 0; i < androidProblems_.size(); ++i) writeAndroidProblem(androidProblems_[i], i == 0);
    out_ << "], \"recovered\": [";
    for (std::size_t i = 0; i < recoveries_.size(); ++i)
      writePathAnd(i == 0, recoveries_[i].path, "temporary_name", recoveries_[i].temporaryName);
    out_ << "]}";
    // Without this the next folder would list these entries again.
    refusals_.clear();
    failures_.clear();
    skips_.clear();
    androidProblems_.clear();
    recoveries_.clear();
  }

  // A complete object with the folder and the error, but no counts or lists. It stands in for
  // folderStarted and folderFinished; between the two it would land in the list of renames.
  void folderUnusable(std::string_view folder, std::string_view problem) override {
    startFolder(folder);
    out_ << ", ";
    writeTextField(out_, "error", problem);
    out_ << '}';
  }

  // With no folder at all the list holds just a line break, which is still valid JSON.
  // interruptedBy is written unescaped, like the reason codes.
  void finished(std::string_view interruptedBy) override {
    out_ << "\n]";
    if (!interruptedBy.empty()) out_ << ", \"interrupted\": \"" << interruptedBy << '"';
    out_ << "}\n" << std::flush;
  }

 private:
  // The comma goes before an object, not after it, since no call tells which folder is the last.
  // The caller has to close the object.
  void startFolder(std::string_view folder) {
    out_ << (firstFolder_ ? "\n  {" : ",\n  {");
    writeTextField(out_, "folder", folder);
    firstFolder_ = false;
  }

  // An object of a list with a path and one more text.
  void writePathAnd(bool first, std::string_view path, std::string_view key, std::string_view value) {
    out_ << (first ? "\n    {" : ",\n    {");
    writeTextField(out_, "path", path);
    out_ << ", ";
    writeTextField(out_, key, value);
    out_ << '}';
  }

  void writeRefusal(const Refusal& refusal, bool first) {
    out_ << (first ? "\n    {" : ",\n    {");
    writeTextField(out_, "path", refusal.path);
    out_ << ", ";
    writeTextField(out_, "name", refusal.lowerCaseName);
    out_ << ", \"reason\": \"" << reasonCode(refusal.reason) << '"';
    if (!refusal.detail.empty()) {
      out_ << ", ";
      // One detail text serves several reasons, so its key says what it holds: a Stranded refusal
      // gives "stranded_as", TwoNames "second_name", and the others "error".
      const std::string_view field = refusal.reason == RefusalReason::Stranded   ? "stranded_as"
                                     : refusal.reason == RefusalReason::TwoNames ? "second_name"
                                                                                 : "error";
      writeTextField(out_, field, refusal.detail);
    }
    out_ << '}';
  }

  void writeAndroidProblem(const AndroidProblem& problem, bool first) {
    out_ << (first ? "\n    {" : ",\n    {");
    writeTextField(out_, "path", problem.path);
    out_ << ", \"reason\": \"" << reasonCode(problem.reason) << "\", ";
    writeTextField(out_, "detail", problem.detail);
    if (problem.reason == AndroidReason::DuplicateResource) {
      out_ << ", ";
      writeTextField(out_, "other", problem.other);
      out_ << ", \"after_lower_casing\": " << (problem.afterLowerCasing ? "true" : "false");
    }
    out_ << '}';
  }

  // Borrowed, so the stream has to outlive the report.
  std::ostream& out_;
  bool firstFolder_ = true;
  bool firstRename_ = true;
  std::vector<Refusal> refusals_;
  struct Failure {
    std::string path, error;
  };
  std::vector<Failure> failures_;
  struct Skip {
    std::string path;
    SkipReason reason;
  };
  std::vector<Skip> skips_;
  std::vector<AndroidProblem> androidProblems_;
  std::uint64_t outsideResourceFolders_ = 0;
  std::uint64_t alreadyUnderOldNames_ = 0;
  struct Recovery {
    std::string path, temporaryName;
  };
  std::vector<Recovery> recoveries_;
};

}  // namespace

std::unique_ptr<Report> jsonReport(std::ostream& out, bool dryRun) {
  return std::make_unique<JsonReport>(out, dryRun);
}

}  // namespace rescase::cli
