#pragma once

#include <ostream>

#include "cli/options.h"

namespace rescase::cli {

inline constexpr int kAllLowerCase = 0;
inline constexpr int kSomeEntriesKept = 1;  // refused, or in a level that failed; with --strict, a name the Android build rejects
inline constexpr int kUnusable = 2;         // a usage error, a folder that cannot be converted, no report
inline constexpr int kInterrupted = 128;    // plus the number of the signal that stopped the conversion

struct Console {
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal;
  bool errIsTerminal;
};

// Converts (or, for a dry run, predicts) each folder in turn and reports on
// `console`; returns the exit status. A stop signal (see stop_signals.h)
// ends the walk in hand, and no later folder is started.
int convertFolders(const Options& options, Console console);

}  // namespace rescase::cli
