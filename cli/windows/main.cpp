// rescase-cli.exe: the same command line on Windows, its arguments in UTF-16.

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/stop_signals.h"
#include "cli/windows/console.h"
#include "rename/windows/utf16.h"

int wmain(int argc, wchar_t** argv) {
  using namespace rescase::cli;
  catchStopSignals();
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) texts.push_back(rescase::windows::utf8FromWide(argv[i]));
  StandardOutput out(STD_OUTPUT_HANDLE), err(STD_ERROR_HANDLE);
  // The progress line redraws itself with a terminal's escape sequences; a
  // console that does not take them shows none.
  const bool errTakesEscapes = err.takesEscapes();
  return runCommandLine({texts.begin(), texts.end()}, {out, err, out.isConsole(), errTakesEscapes});
}
