#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rescase::cli {

inline constexpr std::string_view kUsage =
    "Usage: rescase-cli [--dry-run] [--verbose] [--json] [--strict] FOLDER...\n"
    "Gives every file and folder below each FOLDER, at any depth, its lower-case\n"
    "name (only the letters A-Z change); each FOLDER keeps its own name. Names\n"
    "that would still stop an Android build are reported on standard error.\n"
    "\n"
    "  --dry-run  change nothing; print the renames a real run would make\n"
    "  --verbose  print every rename as it happens\n"
    "  --json     print the summaries as one JSON document\n"
    "  --strict   exit 1 also when a name would still stop an Android build\n"
    "  --help     print this help\n"
    "  --version  print the version\n"
    "  --         end of options: every later argument is a FOLDER\n"
    "\n"
    "Exit status: 0 when every entry has its lower-case name, 1 when an entry\n"
    "was refused or a folder level failed (with --strict, or a name would\n"
    "still stop an Android build), 2 for a usage error, a FOLDER that cannot\n"
    "be converted or a report that cannot be written, 128 plus the signal's\n"
    "number when SIGINT, SIGTERM or SIGHUP stopped the run (the entry in hand\n"
    "is finished first).\n";

struct Options {
  bool dryRun = false;
  bool verbose = false;
  bool json = false;
  bool strict = false;  // names that would still stop an Android build count as kept
  std::vector<std::string> folders;
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
  std::string problem;
};

using Command = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// Options may come before, between or after the folders, as GNU tools take
// them; "--" makes every later argument a folder, even one that starts with
// a dash.
Command parseCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace rescase::cli
