#include "cli/options.h"

namespace rescase::cli {

Command parseCommandLine(const std::vector<std::string_view>& arguments) {
  Options options;
  bool optionsEnded = false;
  for (std::string_view argument : arguments) {
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      options.folders.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--dry-run") {
      options.dryRun = true;
    } else if (argument == "--verbose") {
      options.verbose = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument == "--help") {
      return ShowHelp{};
    } else if (argument == "--version") {
      return ShowVersion{};
    } else {
      return UsageError{"unknown option " + std::string(argument)};
    }
  }
  if (options.folders.empty()) return UsageError{"no FOLDER given"};
  return options;
}

}  // namespace rescase::cli
