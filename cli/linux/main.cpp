// rescase-cli: the walk of the window, for scripts, build servers and SSH.

#include <signal.h>
#include <unistd.h>

#include "cli/command_line.h"
#include "cli/linux/console.h"
#include "cli/stop_signals.h"

int main(int argc, char** argv) {
  using namespace rescase::cli;
  catchStopSignals();
  // A reader that goes away (`| head -1`) makes a write fail with EPIPE, a
  // write error like a full disk: the walk goes on to its end, and standard
  // error still names every entry that keeps its name.
  ::signal(SIGPIPE, SIG_IGN);
  StandardOutput out(STDOUT_FILENO), err(STDERR_FILENO);
  return runCommandLine({argv + 1, argv + argc}, {out, err, out.isTerminal(), err.isTerminal()});
}
