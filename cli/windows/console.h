#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "cli/system_output.h"

namespace rescase::cli {

// Standard output or standard error of the Windows program. On a console the
// UTF-8 text goes through the wide console API, so that Chinese shows
// whatever the console's code page; redirected to a file or a pipe, it is the
// UTF-8 bytes themselves, unchanged (line ends stay "\n").
//
// A console and standard error get whole lines as they are written, a file
// or a pipe on standard output blocks of 64 KiB and whatever a flush finds.
class StandardOutput final : public SystemOutput {
 public:
  explicit StandardOutput(DWORD standardHandle);  // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE
  ~StandardOutput() override;

  bool isConsole() const { return isConsole_; }

  // Whether the console takes the escape sequences of a terminal, as Windows
  // 10's does once asked; the console's mode is restored at the end.
  bool takesEscapes();

 private:
  StandardOutput(HANDLE handle, bool isConsole, bool isError);

  std::string write(std::string_view bytes) override;
  std::size_t writableLength(std::string_view pending) const override;

  bool writeToConsole(std::string_view text);
  bool writeToFile(std::string_view bytes);

  HANDLE handle_;
  bool isConsole_;
  DWORD originalMode_ = 0;
  bool modeChanged_ = false;
};

}  // namespace rescase::cli
