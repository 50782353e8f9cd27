#pragma once

#include <string_view>
#include <vector>

#include "cli/system_output.h"

namespace rescase::cli {

// The program's standard streams as its platform's entry point made them.
struct StandardStreams {
  SystemOutput& out;
  SystemOutput& err;
  bool outIsTerminal;
  bool errTakesEscapes;  // for the progress line, which redraws itself with them
};

// The whole program after its platform's entry point: parses the arguments
// (without the program's name), runs what they ask for and returns the exit
// status. A report that could not be written all makes it 2; lines that
// could not go to standard error make it at least 1, since the user never
// read them.
int runCommandLine(const std::vector<std::string_view>& arguments, StandardStreams streams);

}  // namespace rescase::cli
