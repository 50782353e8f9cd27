#include "command_line.h"

#include "options.h"

namespace rescase::cli {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace

int runCommandLine(const std::vector<std::string_view>& arguments, Console console) {
  return std::visit(
      Overloaded{
          [&](const Options& options) {
            const int status = convertFolders(options, console);
            // A script must not take a cut-off report for a whole one.
            if (console.out.flush()) return status;
            console.err << "rescase-cli: cannot write the report to standard output\n";
            return kUnusable;
          },
          [&](ShowHelp) {
            console.out << kUsage;
            return kAllLowerCase;
          },
          [&](ShowVersion) {
            console.out << "rescase-cli " RESCASE_VERSION "\n";
            return kAllLowerCase;
          },
          [&](const UsageError& error) {
            console.err << "rescase-cli: " << error.problem << " (see rescase-cli --help)\n";
            return kUnusable;
          },
      },
      parseCommandLine(arguments));
}

}  // namespace rescase::cli
