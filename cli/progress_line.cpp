/*
 * Redraws a line of counts in place on a terminal, at a limited rate, and erases it on request.
 */
#include "cli/progress_line.h"

namespace rescase::cli {
namespace {

using namespace std::chrono_literals;

constexpr auto kQuietStart = 500ms;
constexpr auto kRedrawInterval = 100ms;  // fast enough to look alive, slow enough to cost nothing

constexpr char kEraseLine[] = "\r\x1b[K";

}  // namespace

void ProgressLine::redraw(std::uint64_t listed, std::uint64_t renamed) {
  const Clock::time_point now = Clock::now();
  // After a draw at 500 ms, a call at 560 ms returns and one at 600 ms draws.
  if (now - startedAt_ < kQuietStart || now - drawnAt_ < kRedrawInterval) return;
  *terminal_ << kEraseLine << listed << " entries listed, " << renamed << " renamed" << std::flush;
  drawnAt_ = now;
  shown_ = true;
}

void ProgressLine::clear() {
  // Only redraw() sets shown_, and update() calls it only with a terminal, so the pointer below is
  // not null.
  if (!shown_) return;
  *terminal_ << kEraseLine << std::flush;
  shown_ = false;
}

}  // namespace rescase::cli
