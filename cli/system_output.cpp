/*
 * Collects text in pending_ and hands it to the platform's write() when a line ends, a block fills
 * or a flush comes. A failure is kept for failure() and not reported to the stream.
 */
#include "cli/system_output.h"

namespace rescase::cli {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

SystemOutput::int_type SystemOutput::overflow(int_type byte) {
  // An eof here carries no character and only asks for a flush; 0 means success, as it differs
  // from eof.
  if (traits_type::eq_int_type(byte, traits_type::eof())) return sync() == 0 ? 0 : traits_type::eof();
  const char c = traits_type::to_char_type(byte);
  xsputn(&c, 1);
  return byte;
}

std::streamsize SystemOutput::xsputn(const char* bytes, std::streamsize count) {
  const std::string_view text(bytes, std::size_t(count));
  pending_ += text;
  const bool due = buffering_ == Buffering::Lines ? text.find('\n') != std::string_view::npos
                                                  : pending_.size() >= kBlock;
  if (due) writePending(false);
  return count;  // taken, whatever became of it: see failure()
}

int SystemOutput::sync() {
  writePending(true);
  return 0;
}

void SystemOutput::writePending(bool all) {
  // A flush also writes an incomplete character that writableLength() would hold back.
  const std::size_t length = all ? pending_.size() : writableLength(pending_);
  if (length == 0) return;
  std::string error = write(std::string_view(pending_).substr(0, length));
  if (error.empty()) {
    pending_.erase(0, length);
    return;
  }
  if (failure_.empty()) failure_ = std::move(error);
  pending_.clear();  // a character held back belongs to the lost text
}

}  // namespace rescase::cli
