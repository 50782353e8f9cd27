#pragma once

#include <string>
#include <string_view>

#include "cli/system_output.h"

namespace rescase::cli {

// Standard output or standard error of the POSIX program, through write(2).
// A terminal and standard error get whole lines as they are written,
// standard output redirected to a file or a pipe blocks of 64 KiB and
// whatever a flush finds.
class StandardOutput final : public SystemOutput {
 public:
  explicit StandardOutput(int fileDescriptor);  // STDOUT_FILENO or STDERR_FILENO
  ~StandardOutput() override;

  bool isTerminal() const { return isTerminal_; }

 private:
  StandardOutput(int fileDescriptor, bool isTerminal);

  std::string write(std::string_view bytes) override;

  int fileDescriptor_;
  bool isTerminal_;
};

}  // namespace rescase::cli
