#pragma once

#include <string_view>

namespace rescase::cli {

// The signals that ask a conversion to stop: SIGINT, SIGTERM and SIGHUP, and
// on Windows Ctrl+C and Ctrl+Break. Their handlers only note the first one;
// the walk asks before each entry, finishes the entry in hand and ends, and
// the report says so. A second signal is noted too (closing a terminal often
// sends two); a third ends the process at once, so that a run that is stuck
// can still be ended, but never while a rename is unfinished (see
// UnfinishedRename): there it is noted as well. A signal that the program
// was started ignoring stays ignored.
void catchStopSignals();

// The number of the first stop signal that came, or 0 while none did:
// Ctrl+C is SIGINT and Ctrl+Break SIGBREAK, as the C runtime numbers them.
int caughtStopSignal();

// The signal's name, "SIGINT" and so on.
std::string_view stopSignalName(int signal);

}  // namespace rescase::cli
