#include <signal.h>

#include <csignal>

#include "stop_signals.h"

namespace rescase::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught = 0;

void setHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Blocked while the first is noted, so that it stays the first.
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  // A system call in progress carries on: a rename or a write that a signal
  // cut short would look like a fault of the walk.
  action.sa_flags = SA_RESTART;
  for (int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls here: sigaction is one.
void noteSignal(int signal) {
  caught = signal;
  setHandler(SIG_DFL);
}

}  // namespace

void catchStopSignals() { setHandler(noteSignal); }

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
