#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/progress_line.h"

namespace rescase::cli {

// The one way lines reach standard error while folders are converted, so
// that they come out in the order they were given, whoever gives them. A
// tree may hold as many names that the Android build rejects as entries,
// and standard error is written line by line: such lines may wait in a
// batch, and every other line goes out at once, after the batch. The
// progress line is cleared before anything goes out.
class ErrorLines {
 public:
  ErrorLines(std::ostream& err, ProgressLine& progress) : err_(err), progress_(progress) {}
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;
  ~ErrorLines() { flush(); }

  // A line, of `parts` and a line end, that may wait.
  void batch(std::initializer_list<std::string_view> parts);

  // A line, of `parts` and a line end, written now with all that waits.
  void write(std::initializer_list<std::string_view> parts);

  // Writes what waits.
  void flush();

 private:
  static constexpr std::size_t kBatchSize = 64 * 1024;

  void append(std::initializer_list<std::string_view> parts);

  std::ostream& err_;
  ProgressLine& progress_;
  std::string waiting_;
};

}  // namespace rescase::cli
