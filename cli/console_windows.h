#pragma once

#include <windows.h>

#include <streambuf>
#include <string>

namespace rescase::cli {

// Standard output or standard error of the Windows program. On a console the
// UTF-8 text goes through the wide console API, so that Chinese shows
// whatever the console's code page; redirected to a file or a pipe, it is the
// UTF-8 bytes themselves, unchanged (line ends stay "\n").
//
// A console gets whole lines as they are written, a file or a pipe blocks of
// 64 KiB and whatever a flush finds. A failed write fails the stream's flush
// and drops what follows, so that the caller can tell a cut-off report.
class StandardOutput final : public std::streambuf {
 public:
  explicit StandardOutput(DWORD standardHandle);  // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;
  ~StandardOutput() override;

  bool isConsole() const { return isConsole_; }

  // Whether the console takes the escape sequences of a terminal, as Windows
  // 10's does once asked; the console's mode is restored at the end.
  bool takesEscapes();

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Writes the pending bytes, all of them or (to a console, in the middle of
  // a text) up to the last whole UTF-8 sequence.
  bool writePending(bool all);
  bool writeToConsole(std::string_view text);
  bool writeToFile(std::string_view bytes);

  HANDLE handle_;
  bool isConsole_;
  DWORD originalMode_ = 0;
  bool modeChanged_ = false;
  bool failed_ = false;
  std::string pending_;
};

}  // namespace rescase::cli
