// rescase-cli: the walk of the window, for scripts, build servers and SSH.

#include <unistd.h>

#include <iostream>

#include "command_line.h"

int main(int argc, char** argv) {
  return rescase::cli::runCommandLine({argv + 1, argv + argc}, {std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1,
                                                                ::isatty(STDERR_FILENO) == 1});
}
