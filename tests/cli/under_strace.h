#pragma once
// System calls of rescase-cli made to fail at the kernel's door, by strace.

#include <string>
#include <vector>

namespace rescase::test {

// A ChildSetup::runUnder: strace, quiet and its trace thrown away, with
// `options` (-e inject=... and the like). LeakSanitizer cannot work under
// ptrace and is off there; every other test of the sanitized build has it.
inline std::vector<std::string> underStrace(const std::vector<std::string>& options) {
  std::vector<std::string> command = {RESCASE_STRACE, "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

}  // namespace rescase::test
