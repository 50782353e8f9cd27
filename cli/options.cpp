/*
 * Turns the program's arguments into a Command: the options and folders of a run, or the help,
 * version or usage error that takes their place. parseCommandLine splits each argument into an
 * option and its possible value, Parse::apply records what it means, and the loop stops once the
 * field ended is set. Checks between options wait until the loop is over, since they need the
 * whole command line.
 */
#include "cli/options.h"

namespace rescase::cli {
namespace {

#ifdef _WIN32
constexpr bool kTakesSlashQuestionMark = true;
#else
constexpr bool kTakesSlashQuestionMark = false;
#endif

// What one option does to the command; a help or a version request ends
// the parse there, whatever else is asked.
struct Parse {
  Options options;
  std::optional<Command> ended;

  // One option by its short letter or long name; `value` is for the options
  // that take one, and is set to nullptr once it is used.
  void apply(std::string_view option, const std::string_view*& value, std::string_view spelled) {
    if (option == "n" || option == "dry-run") {
      options.dryRun = true;
    } else if (option == "v" || option == "verbose") {
      options.verbosity = Options::Verbosity::Verbose;
    } else if (option == "q" || option == "quiet") {
      options.verbosity = Options::Verbosity::Quiet;
    } else if (option == "json") {
      options.json = true;
    } else if (option == "strict") {
      options.strict = true;
    } else if (option == "no-journal") {
      // Replaces the whole choice, so of --no-journal and --journal the last one given counts and
      // no file name stays behind.
      options.journal = {JournalChoice::Kind::None, {}};
    } else if (option == "journal") {
      if (!value || value->empty()) return fail("option --journal needs a FILE");
      options.journal = {JournalChoice::Kind::File, std::string(*value)};
      value = nullptr;
    } else if (option == "undo") {
      options.undo = true;
    } else if (option == "h" || option == "help") {
      ended = ShowHelp{};
    } else if (option == "V" || option == "version") {
      ended = ShowVersion{};
    } else {
      fail("unknown option " + std::string(spelled));
    }
  }

  void fail(std::string problem) {
    // The first reason to stop is kept.
    if (!ended) ended = UsageError{std::move(problem)};
  }
};

bool takesValue(std::string_view option) { return option == "journal"; }

}  // namespace

Command parseCommandLine(const std::vector<std::string_view>& arguments) {
  Parse parse;
  Options& options = parse.options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size() && !parse.ended; ++i) {
    const std::string_view argument = arguments[i];
    if (kTakesSlashQuestionMark && !optionsEnded && argument == "/?") {
      // An empty argument and a lone "-" count as folders too; the size is tested first, so front
      // is not reached on an empty text.
      parse.ended = ShowHelp{};
    } else if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      options.folders.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument.starts_with("--")) {
      std::string_view name = argument.substr(2), attached;
      // Only the first "=" splits: "--journal=a=b" gives the name "journal" and the value "a=b".
      const std::size_t equals = name.find('=');
      const bool hasAttached = equals != std::string_view::npos;
      if (hasAttached) {
        attached = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
      const std::string_view next = i + 1 < arguments.size() ? arguments[i + 1] : std::string_view();
      const std::string_view* value = hasAttached ? &attached : (i + 1 < arguments.size() ? &next : nullptr);
      if (hasAttached && !takesValue(name)) {
        parse.fail("option --" + std::string(name) + " takes no value");
        break;
      }
      parse.apply(name, value, argument);
      // For "--journal x" value points at next and apply sets it to nullptr, so x is skipped here;
      // for "--journal=x" the value was part of this argument and the next one is still to be
      // read.
      if (takesValue(name) && !hasAttached && !value) ++i;  // the next argument was the value
    } else {
      // Bundled short options, none of which takes a value.
      for (std::size_t letter = 1; letter < argument.size() && !parse.ended; ++letter) {
        // apply gets no value here: "-nv" applies n, then v, and in "-hn" the h ends the parse
        // before n is read.
        const std::string_view* none = nullptr;
        parse.apply(argument.substr(letter, 1), none, "-" + std::string(argument.substr(letter, 1)));
      }
    }
  }
  if (parse.ended) return *parse.ended;
  if (options.verbosity == Options::Verbosity::Quiet && options.json)
    return UsageError{"--quiet and --json contradict each other"};
  if (options.undo) {
    // Returns before the test for a missing folder, since the journal may be left out.
    if (options.folders.size() > 1) return UsageError{"--undo takes one JOURNAL at most"};
    return options;
  }
  if (options.folders.empty()) return UsageError{"no FOLDER given"};
  return options;
}

}  // namespace rescase::cli
