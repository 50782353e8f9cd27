#pragma once
// What a window hears of a walk and tells the user afterwards.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "android/names.h"
#include "rename/walk.h"
#include "ui/window_platform.h"

namespace rescase::ui {

// How many entries the report names; a box with more would not fit on the
// screen, and the first ones show what went wrong.
inline constexpr std::size_t kEntriesListed = 5;

// The window's listener: its event pump once per listed entry, the partial
// failure box once per failed level, and for the report box after the
// completion box the entries that keep their names, the folders left alone
// and the names that would still stop an Android build.
class WindowReport final : public WalkListener, public AndroidProblemListener {
 public:
  explicit WindowReport(WindowPlatform& platform) : platform_(platform) {}

  void EntryListed() override { platform_.ProcessPendingEvents(); }
  void LevelFailed(std::string_view folderText, std::string_view error) override;
  void EntryRefused(const Refusal& refusal) override;
  void FolderSkipped(std::string_view path, SkipReason reason) override;
  void AndroidProblemFound(const AndroidProblem& problem) override;
  void EntryRecovered(std::string_view folderText, std::string_view temporaryName,
                      std::string_view finalName) override;

  // Whether an entry kept a name the user did not ask for.
  bool entriesKept() const { return refusedCount_ > 0; }

  // Whether there is anything to report.
  bool empty() const {
    return refusedCount_ == 0 && skippedCount_ == 0 && androidProblemCount_ == 0 && recoveredCount_ == 0;
  }

  // The report box: how many entries kept their names, the first of them,
  // each path on a line and its reason indented below it; then the same for
  // the folders left alone, for the names that would still stop an Android
  // build and for the entries back from an interrupted rename.
  std::string text() const;

 private:
  WindowPlatform& platform_;
  std::uint64_t refusedCount_ = 0;
  std::vector<Refusal> refusals_;  // the first kEntriesListed
  std::uint64_t skippedCount_ = 0;
  struct Skip {
    std::string path;
    SkipReason reason;
  };
  std::vector<Skip> skips_;  // the first kEntriesListed
  std::uint64_t androidProblemCount_ = 0;
  std::vector<AndroidProblem> androidProblems_;  // the first kEntriesListed
  std::uint64_t recoveredCount_ = 0;
  struct Recovery {
    std::string path, temporaryName;
  };
  std::vector<Recovery> recoveries_;  // the first kEntriesListed
};

}  // namespace rescase::ui
