#include "cli/error_lines.h"

namespace rescase::cli {

void ErrorLines::batch(std::initializer_list<std::string_view> parts) {
  append(parts);
  if (waiting_.size() >= kBatchSize) flush();
}

void ErrorLines::write(std::initializer_list<std::string_view> parts) {
  append(parts);
  flush();
}

void ErrorLines::flush() {
  if (waiting_.empty()) return;
  progress_.clear();
  err_ << waiting_;
  err_.flush();
  waiting_.clear();
}

// One resize and a copy of each part: a batch may hold thousands of lines.
void ErrorLines::append(std::initializer_list<std::string_view> parts) {
  std::size_t end = waiting_.size(), size = end + 1;
  for (std::string_view part : parts) size += part.size();
  waiting_.resize(size);
  for (std::string_view part : parts) end += part.copy(waiting_.data() + end, part.size());
  waiting_[end] = '\n';
}

}  // namespace rescase::cli
