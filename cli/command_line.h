#pragma once

#include <string_view>
#include <vector>

#include "convert.h"

namespace rescase::cli {

// The whole program after its platform's entry point: parses the arguments
// (without the program's name), runs what they ask for on `console` and
// returns the exit status.
int runCommandLine(const std::vector<std::string_view>& arguments, Console console);

}  // namespace rescase::cli
