#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

namespace rescase::cli {

// A single self-updating line on a terminal with the counts of a walk that
// has run for more than half a second. Whoever writes another line to the
// same terminal clears it first; it comes back with the next update.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Shows nothing when `terminal` is null (standard error is redirected).
  explicit ProgressLine(std::ostream* terminal) : terminal_(terminal) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void walkStarted() { startedAt_ = Clock::now(); }

  // Cheap enough to call for every listed entry: without a terminal, one
  // look, where the call is.
  void update(std::uint64_t listed, std::uint64_t renamed) {
    if (terminal_ != nullptr) redraw(listed, renamed);
  }

  void clear();

 private:
  void redraw(std::uint64_t listed, std::uint64_t renamed);

  std::ostream* terminal_;
  Clock::time_point startedAt_;
  Clock::time_point drawnAt_;
  bool shown_ = false;
};

}  // namespace rescase::cli
