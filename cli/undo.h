#pragma once

#include "cli/convert.h"
#include "cli/options.h"

namespace rescase::cli {

// Takes back the renames of the journal that options.folders names (the
// last run's when it names none), last first, each through the file-system
// layer's rename as a run makes it: nothing is replaced, a case-only rename
// goes through a temporary name where the volume ignores case. An entry
// that is no longer there, that is not the entry that was renamed (its
// identity differs), or whose old name is taken now is refused and named;
// the rest is undone. One already under its old name is counted apart and
// left alone, and one that a killed process left under a temporary name
// between the two steps of its rename goes back from there, so an undo that
// was cut short is finished by the same command again. The undo writes a
// journal of its own, as a run does, unless it is a dry run; returns the
// exit status, as convertFolders does.
int undoJournal(const Options& options, Console console);

}  // namespace rescase::cli
