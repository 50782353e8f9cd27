// rescase-cli.exe: the same command line on Windows, its arguments in UTF-16.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console_windows.h"
#include "utf16.h"

int wmain(int argc, wchar_t** argv) {
  using namespace rescase::cli;
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) texts.push_back(rescase::windows::utf8FromWide(argv[i]));
  StandardOutput outBuffer(STD_OUTPUT_HANDLE), errBuffer(STD_ERROR_HANDLE);
  std::ostream out(&outBuffer), err(&errBuffer);
  err.setf(std::ios::unitbuf);  // as std::cerr: nothing said on standard error waits
  // The progress line redraws itself with a terminal's escape sequences; a
  // console that does not take them shows none.
  const bool errTakesEscapes = errBuffer.takesEscapes();
  return runCommandLine({texts.begin(), texts.end()}, {out, err, outBuffer.isConsole(), errTakesEscapes});
}
