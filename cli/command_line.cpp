/*
 * Takes a command from its arguments to the exit status. The kind of result parseCommandLine gives
 * picks the handler, and the handler's status may then be raised if output was lost.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "cli/convert.h"
#include "cli/options.h"
#include "cli/undo.h"

namespace rescase::cli {
namespace {

// Joins the lambdas' call operators into one overload set, so that std::visit picks by the
// alternative's type.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

int runCommand(const std::vector<std::string_view>& arguments, Console console) {
  // std::visit needs the same return type from every handler, so a new one must return an int too.
  return std::visit(Overloaded{
                        [&](const Options& options) {
                          return options.undo ? undoJournal(options, console) : convertFolders(options, console);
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

}  // namespace

int runCommandLine(const std::vector<std::string_view>& arguments, StandardStreams streams) {
  std::ostream out(&streams.out), err(&streams.err);
  // A throw skips the assignment below, so this value stands as the status after either catch.
  int status = kUnusable;
  try {
    status = runCommand(arguments, {out, err, streams.outIsTerminal, streams.errTakesEscapes});
  } catch (const std::exception& fault) {
    // The walk catches its faults level by level; this is for any other.
    err << "rescase-cli: " << fault.what() << '\n';
  } catch (...) {
    err << "rescase-cli: an unknown fault\n";
  }
  // Buffered bytes may fail only when written, so the flush must come before failure() is read.
  out.flush();
  // A script must not take a cut-off report for a whole one.
  if (!streams.out.failure().empty()) {
    err << "rescase-cli: write error: " << streams.out.failure() << '\n';
    status = std::max(status, kUnusable);
  }
  err.flush();
  // Checked last, to cover the write error line above too; max keeps a higher status as it is.
  if (!streams.err.failure().empty()) status = std::max(status, kSomeEntriesKept);
  return status;
}

}  // namespace rescase::cli
