#pragma once

#include <ostream>

#include "options.h"

namespace rescase::cli {

inline constexpr int kAllLowerCase = 0;
inline constexpr int kSomeEntriesKept = 1;  // refused, or in a level that failed; with --strict, a name the Android build rejects
inline constexpr int kUnusable = 2;         // a usage error, a folder that cannot be converted, no report

struct Console {
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal;
  bool errIsTerminal;
};

// Converts (or, for a dry run, predicts) each folder in turn and reports on
// `console`; returns the exit status.
int convertFolders(const Options& options, Console console);

}  // namespace rescase::cli
