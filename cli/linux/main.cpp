// rescase-cli: the walk of the window, for scripts, build servers and SSH.

#include <unistd.h>

#include "cli/command_line.h"
#include "cli/linux/console.h"
#include "cli/stop_signals.h"

int main(int argc, char** argv) {
  using namespace rescase::cli;
  catchStopSignals();
  StandardOutput out(STDOUT_FILENO), err(STDERR_FILENO);
  return runCommandLine({argv + 1, argv + argc}, {out, err, out.isTerminal(), err.isTerminal()});
}
