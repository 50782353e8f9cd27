// rescase-cli: the walk of the window, for scripts, build servers and SSH.

#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "convert.h"
#include "options.h"

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace rescase::cli;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return std::visit(
      Overloaded{
          [](const Options& options) {
            const int status = convertFolders(options, {std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1,
                                                        ::isatty(STDERR_FILENO) == 1});
            // A script must not take a cut-off report for a whole one.
            if (std::cout.flush()) return status;
            std::cerr << "rescase-cli: cannot write the report to standard output\n";
            return kUnusable;
          },
          [](ShowHelp) {
            std::cout << kUsage;
            return kAllLowerCase;
          },
          [](ShowVersion) {
            std::cout << "rescase-cli " RESCASE_VERSION "\n";
            return kAllLowerCase;
          },
          [](const UsageError& error) {
            std::cerr << "rescase-cli: " << error.problem << " (see rescase-cli --help)\n";
            return kUnusable;
          },
      },
      parseCommandLine(arguments));
}
