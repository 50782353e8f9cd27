#include <windows.h>

#include <atomic>
#include <csignal>

#include "cli/stop_signals.h"
#include "rename/two_step_rename.h"

namespace rescase::cli {
namespace {

// The console runs its control handlers on a thread of their own.
std::atomic<int> caught{0};
std::atomic<int> count{0};

BOOL WINAPI noteControlEvent(DWORD event) {
  int signal = 0;
  if (event == CTRL_C_EVENT) signal = SIGINT;
  if (event == CTRL_BREAK_EVENT) signal = SIGBREAK;
  if (signal == 0) return FALSE;
  int none = 0;
  caught.compare_exchange_strong(none, signal);
  // From the third on, outside an unfinished rename, the default handler
  // ends the process.
  return count.fetch_add(1) + 1 < 3 || UnfinishedRename::underway() ? TRUE : FALSE;
}

}  // namespace

void catchStopSignals() { ::SetConsoleCtrlHandler(noteControlEvent, TRUE); }

int caughtStopSignal() { return caught.load(); }

std::string_view stopSignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGBREAK: return "SIGBREAK";
  }
  return "a signal";
}

}  // namespace rescase::cli
