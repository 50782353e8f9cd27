#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rescase::cli {

inline constexpr std::string_view kUsage =
    "Usage: rescase-cli [OPTION]... FOLDER...\n"
    "  or:  rescase-cli --undo [OPTION]... [JOURNAL]\n"
    "Gives every file and folder below each FOLDER, at any depth, its lower-case\n"
    "name: only the letters A-Z change, and each FOLDER keeps its own name. A name\n"
    "that is taken is never replaced: that entry is refused and keeps its name.\n"
    "Outside Android resource folders, the files a build finds by their exact\n"
    "name (AndroidManifest.xml, CMakeLists.txt, Android.mk, Application.mk and\n"
    ".java sources) keep theirs, as do a repository's own folders (.git and the\n"
    "like). Names that would still stop an Android build are reported.\n"
    "\n"
    "Every rename is written to a journal as it is made, so that --undo can take\n"
    "the run back: by default a new file for each run in\n"
    "$XDG_STATE_HOME/rescase (else ~/.local/state/rescase).\n"
    "\n"
    "  -n, --dry-run       change nothing; print the renames a run would make\n"
    "  -v, --verbose       print every rename as it is made\n"
    "  -q, --quiet         print only errors\n"
    "      --json          print the report as one JSON document\n"
    "      --strict        exit with 1 also when a name would still stop an\n"
    "                      Android build\n"
    "      --journal FILE  write the journal to FILE\n"
    "      --no-journal    write no journal\n"
    "      --undo          take back the renames of the run whose journal is\n"
    "                      JOURNAL, the last run's when none is named\n"
    "  -h, --help          print this help\n"
    "  -V, --version       print the version\n"
    "  --                  end of options: every later argument is a FOLDER\n"
    "\n"
    "Exit status:\n"
    "  0    every entry has its lower-case name (after --undo: its old name)\n"
    "  1    some entries keep their names: refused, or in a folder that could\n"
    "       not be read; with --strict, also a name that would stop an Android\n"
    "       build\n"
    "  2    nothing could be done: a wrong option, a FOLDER or JOURNAL that\n"
    "       cannot be used, a journal or report that cannot be written\n"
    "  128+N  stopped by signal N (SIGINT, SIGTERM, SIGHUP) after finishing the\n"
    "       entry in hand\n";

// Where the renames of a run are written down for --undo.
struct JournalChoice {
  enum class Kind { Default, File, None };
  Kind kind = Kind::Default;
  std::string file;  // for Kind::File
};

struct Options {
  enum class Verbosity { Quiet, Normal, Verbose };
  bool dryRun = false;
  Verbosity verbosity = Verbosity::Normal;
  bool json = false;
  bool strict = false;  // names that would still stop an Android build count as kept
  JournalChoice journal;
  bool undo = false;
  // The folders to convert; for --undo at most one, the journal to take back.
  std::vector<std::string> folders;
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
  std::string problem;
};

using Command = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// Options may come before, between or after the folders, as GNU tools take
// them; short ones may be bundled (-nv), a long one's value may follow it
// or an "=" ("--journal=FILE"), and "--" makes every later argument a
// folder, even one that starts with a dash. On Windows "/?" asks for the
// help too, as the system's own commands take it.
Command parseCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace rescase::cli
