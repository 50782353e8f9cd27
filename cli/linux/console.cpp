/*
 * Sends buffered text to a file descriptor through write(2), repeating the call until every byte
 * is taken or an error's text can be returned; an empty string means success.
 */
#include "cli/linux/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rescase::cli {

StandardOutput::StandardOutput(int fileDescriptor) : StandardOutput(fileDescriptor, ::isatty(fileDescriptor) == 1) {}

StandardOutput::StandardOutput(int fileDescriptor, bool isTerminal)
    : SystemOutput(isTerminal || fileDescriptor == STDERR_FILENO ? Buffering::Lines : Buffering::Blocks),
      fileDescriptor_(fileDescriptor),
      isTerminal_(isTerminal) {}

// Flushed here because in the base's destructor a virtual call no longer reaches this class's
// write.
StandardOutput::~StandardOutput() { sync(); }

std::string StandardOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fileDescriptor_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(std::size_t(written));
    } else if (written < 0 && errno != EINTR) {
      return std::strerror(errno);
    } else if (written == 0) {
      return "nothing written";  // one more try would hang
    }
  }
  return {};
}

}  // namespace rescase::cli
