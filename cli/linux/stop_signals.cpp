#include <signal.h>

#include <csignal>
#include <cstddef>

#include "cli/stop_signals.h"

namespace rescase::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kStopSignalCount = std::size(kStopSignals);

volatile std::sig_atomic_t caught = 0;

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

// Only async-signal-safe calls here: sigaction is one.
void noteSignal(int signal) {
  caught = signal;
  for (std::size_t i = 0; i < kStopSignalCount; ++i)
    if (caughtHere[i]) setHandler(kStopSignals[i], SIG_DFL);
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
