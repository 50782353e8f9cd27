#include <signal.h>

#include <csignal>
#include <cstddef>

#include "cli/stop_signals.h"
#include "rename/two_step_rename.h"

namespace rescase::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kStopSignalCount = std::size(kStopSignals);

volatile std::sig_atomic_t caught = 0;
volatile std::sig_atomic_t count = 0;

// Set before any handler is: a signal that the caller ignores (nohup's
// SIGHUP, SIGINT of a background job) stays ignored.
bool caughtHere[kStopSignalCount] = {};

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Blocked while the first is noted, so that it stays the first.
  sigemptyset(&action.sa_mask);
  for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  // A system call in progress carries on: a rename or a write that a signal
  // cut short would look like a fault of the walk.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls here: sigaction and raise are, and so is
// the lock-free atomic behind UnfinishedRename::underway.
void noteSignal(int signal) {
  if (caught == 0) caught = signal;
  count = count + 1;
  if (count < 3 || UnfinishedRename::underway()) return;
  for (std::size_t i = 0; i < kStopSignalCount; ++i)
    if (caughtHere[i]) setHandler(kStopSignals[i], SIG_DFL);
  // Blocked until this handler returns, then it ends the process.
  ::raise(signal);
}

}  // namespace

void catchStopSignals() {
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    struct sigaction current {};
    caughtHere[i] = ::sigaction(kStopSignals[i], nullptr, &current) == 0 && current.sa_handler != SIG_IGN;
  }
  for (std::size_t i = 0; i < kStopSignalCount; ++i)
    if (caughtHere[i]) setHandler(kStopSignals[i], noteSignal);
}

int caughtStopSignal() { return caught; }

std::string_view stopSignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}

}  // namespace rescase::cli
